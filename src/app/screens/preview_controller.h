#pragma once

#include <QObject>

namespace hollowmere {

class Previewer;
class ReportModel;

// Keeps the previewer in step with the report: a preview URL shows the preview items, none
// closes them; paging in the previewer moves the report's preview URL, closing it clears it.
class PreviewController : public QObject {
    Q_OBJECT

public:
    PreviewController(ReportModel& report, Previewer& previewer, QObject* parent = nullptr);
    // A report left with its preview open closes it.
    ~PreviewController() override;

private:
    void follow();

    ReportModel& report_;
    Previewer& previewer_;
    bool showing_ = false;
    bool paging_ = false; // the previewer itself moved to the URL being set
};

} // namespace hollowmere
