#pragma once

#include <QMessageBox>
#include <QString>

class QLabel;

namespace hollowmere {

class Clipboard;
class UrlOpener;

// "Report a Problem": the system summary the mail will carry, in a selectable monospaced label,
// and "Write Email" (the mail program gets a draft to the support address), "Copy Address"
// and "Cancel" (also Escape).
class ProblemReportAlert : public QMessageBox {
    Q_OBJECT

public:
    ProblemReportAlert(const QString& versionText, const QString& summary, UrlOpener& opener, Clipboard* clipboard,
                       QWidget* parent = nullptr);

    QLabel* summaryLabel() const { return summary_; }

private:
    void placeSummary();
    void act(QAbstractButton* button);

    QString versionText_;
    QString summaryText_;
    UrlOpener& opener_;
    Clipboard* clipboard_;
    QLabel* summary_ = nullptr;
    QAbstractButton* writeEmail_ = nullptr;
    QAbstractButton* copyAddress_ = nullptr;
};

} // namespace hollowmere
