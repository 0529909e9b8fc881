/*
 * Keeps the report's preview URL and the previewer in step both ways. showing_ records whether the
 * previewer was opened from here, and paging_ marks a URL change that came from the previewer
 * itself, so follow does not show it again.
 */
#include "screens/preview_controller.h"

#include "model/desktop_services.h"
#include "model/report_model.h"

namespace hollowmere {

PreviewController::PreviewController(ReportModel& report, Previewer& previewer, QObject* parent)
    : QObject(parent)
    , report_(report)
    , previewer_(previewer) {
    connect(&report, &ReportModel::previewURLChanged, this, &PreviewController::follow);
    connect(&previewer, &Previewer::currentChanged, this, [this](const QUrl& current) {
        paging_ = true;
        report_.setPreviewURL(current);
        paging_ = false;
    });
    connect(&previewer, &Previewer::closed, this, [this] {
        showing_ = false;
        report_.setPreviewURL({});
    });
    follow();
}

PreviewController::~PreviewController() {
    if (showing_) previewer_.close();
}

void PreviewController::follow() {
    const QUrl& url = report_.previewURL();
    if (url.isEmpty()) {
        if (!showing_) return;
        showing_ = false;
        previewer_.close();
        return;
    }
    showing_ = true;
    // A URL set while paging is already on screen, so showing it again would only reload the
    // window at that item.
    if (!paging_) previewer_.show(report_.previewItems(), url);
}

} // namespace hollowmere
