#pragma once

#include "screens/screen_page.h"

namespace hollowmere {

class AppModel;

// Stands where the terms screen goes until it is built: the two confirmations and Accept,
// which stores the acceptance through the model.
class TermsPlaceholder : public ScreenPage {
    Q_OBJECT

public:
    explicit TermsPlaceholder(AppModel& model, QWidget* parent = nullptr);
    QString title() const override;
};

} // namespace hollowmere
