#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace hollowmere {

class AppDelegate;

// The settings: a sidebar with General and Permissions beside the chosen section's form. Every
// control writes through at once; the window can stay open beside the main one and reopens at
// the section it showed last ("settings.selectedSection").
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    enum class Section { general, permissions };

    static constexpr const char* sectionKey = "settings.selectedSection";

    explicit SettingsWindow(AppDelegate& delegate, QWidget* parent = nullptr);

    Section section() const;
    void setSection(Section section);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildGeneral();
    QWidget* buildPermissions();
    QWidget* buildLanguage();
    QWidget* buildSizes();
    QWidget* buildNotifications();
    QWidget* buildSpaceFreed();
    QWidget* buildUpdates();
    QWidget* buildApplication();
    void showRelaunch();
    void showSizes();
    void showHelper();
    void relaunch();

    AppDelegate& delegate_;
    QListWidget* sidebar_ = nullptr;
    QStackedWidget* panes_ = nullptr;
    QComboBox* language_ = nullptr;
    QWidget* relaunchRow_ = nullptr;
    QLabel* resultLost_ = nullptr;
    QComboBox* sizes_ = nullptr;
    QLabel* movedToTrash_ = nullptr;
    QLabel* helperState_ = nullptr;
    QPushButton* turnOn_ = nullptr;
    QPushButton* turnOff_ = nullptr;
};

} // namespace hollowmere
