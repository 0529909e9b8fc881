#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace hollowmere {

// A software-update mechanism the app can start: an automatic-check setting of its own and a
// check made at once with its own user interface.
class Updater {
public:
    virtual ~Updater() = default;
    virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool on) = 0;
    virtual void checkForUpdates() = 0;
};

// The app's owner of software updates. On Linux the system's packages update the app, so the
// builds carry no feed address and key and the controller stays unconfigured: it offers
// nothing, and "Check for Updates…" is absent.
class UpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)

public:
    // Where versions are listed and the key that signs them; both must be non-empty.
    struct Configuration {
        QString feedUrl;
        QString publicKey;
    };
    // Starts the mechanism for a configuration; null when it cannot be started.
    using Start = std::function<std::unique_ptr<Updater>(const Configuration&)>;

    // What this build carries: nothing.
    static Configuration builtIn();

    explicit UpdateController(QObject* parent = nullptr);
    UpdateController(const Configuration& configuration, const Start& start, QObject* parent = nullptr);
    ~UpdateController() override;

    bool isConfigured() const { return updater_ != nullptr; }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    // Stores the value and hands it to the updater, also when it did not change; notifies only
    // a change.
    void setAutomaticallyChecks(bool on);
    // Asks the updater to check now; nothing when unconfigured.
    void checkNow();

Q_SIGNALS:
    void automaticallyChecksChanged(bool on);

private:
    std::unique_ptr<Updater> updater_;
    bool automaticallyChecks_ = false;
};

} // namespace hollowmere
