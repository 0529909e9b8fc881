/*
 * Connects the controller to an optional updater. Without a non-empty feed address, a non-empty
 * key and a start function, or when start returns null, it stays unconfigured and its calls only
 * store the setting or do nothing.
 */
#include "update_controller.h"

namespace hollowmere {

UpdateController::Configuration UpdateController::builtIn() {
    return {};
}

UpdateController::UpdateController(QObject* parent)
    : UpdateController(builtIn(), {}, parent) {}

UpdateController::UpdateController(const Configuration& configuration, const Start& start, QObject* parent)
    : QObject(parent) {
    if (configuration.feedUrl.isEmpty() || configuration.publicKey.isEmpty() || !start) return;
    updater_ = start(configuration);
    // Adopts the updater's own setting; because the field starts false, a true value emits the
    // signal here, during construction.
    if (updater_) setAutomaticallyChecks(updater_->automaticallyChecks());
}

UpdateController::~UpdateController() = default;

void UpdateController::setAutomaticallyChecks(bool on) {
    const bool changed = on != automaticallyChecks_;
    automaticallyChecks_ = on;
    if (updater_) updater_->setAutomaticallyChecks(on);
    if (changed) Q_EMIT automaticallyChecksChanged(on);
}

void UpdateController::checkNow() {
    if (updater_) updater_->checkForUpdates();
}

} // namespace hollowmere
