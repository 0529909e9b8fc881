/*
 * Builds the report-a-problem message box and puts the summary label into QMessageBox's own grid
 * layout. A click on any button reaches act, which opens the mail draft through LinkAlert or
 * copies the support address. The version and summary strings and the clipboard are kept for act,
 * which runs long after the constructor.
 */
#include "screens/problem_report_alert.h"

#include "screens/link_alert.h"

#include "model/desktop_services.h"
#include "model/problem_report.h"
#include "model/product_site.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace hollowmere {

ProblemReportAlert::ProblemReportAlert(const QString& versionText, const QString& summary, UrlOpener& opener,
                                       Clipboard* clipboard, QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, tr("Report a Problem"), tr("Report a Problem"), QMessageBox::NoButton, parent)
    , versionText_(versionText)
    , summaryText_(summary)
    , opener_(opener)
    , clipboard_(clipboard) {
    setObjectName(QStringLiteral("problemReportAlert"));
    // The box shows the window icon at 64 by 64 in place of a standard message icon.
    setIconPixmap(windowIcon().pixmap(64, 64));
    setInformativeText(ProblemReport::informativeText());
    writeEmail_ = addButton(tr("Write Email"), QMessageBox::AcceptRole);
    writeEmail_->setObjectName(QStringLiteral("writeEmail"));
    copyAddress_ = addButton(tr("Copy Address"), QMessageBox::ActionRole);
    copyAddress_->setObjectName(QStringLiteral("copyAddress"));
    QPushButton* cancel = addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelReport"));
    // Enter triggers Write Email. The cast holds because the text overload of addButton creates a
    // QPushButton.
    setDefaultButton(static_cast<QPushButton*>(writeEmail_));
    setEscapeButton(cancel);

    summary_ = new QLabel(summary);
    summary_->setObjectName(QStringLiteral("reportSummary"));
    summary_->setFont(Typography::monospace(Typography::Style::footnote));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summary_->setAccessibleName(tr("The email already includes:"));
    QPalette palette = summary_->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText(palette));
    summary_->setPalette(palette);
    // Must come after setInformativeText, since placeSummary looks for the informative label that
    // call creates.
    placeSummary();
    connect(this, &QMessageBox::buttonClicked, this, &ProblemReportAlert::act);
}

// Under the informative text, in the text column of the message box's grid.
void ProblemReportAlert::placeSummary() {
    // Relies on QMessageBox laying itself out in a QGridLayout and naming its informative label
    // qt_msgbox_informativelabel. With any other layout nothing is placed here.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        for (int i = 0; i < grid->count(); ++i) {
            if (grid->itemAt(i)->widget() != findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) continue;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
        }
        grid->addWidget(summary_, row + 1, column, 1, columns);
        // The buttons go below it.
        for (int i = 0; i < grid->count(); ++i) {
            QWidget* widget = grid->itemAt(i)->widget();
            if (!qobject_cast<QDialogButtonBox*>(widget)) continue;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            grid->removeWidget(widget);
            // Re-added in a new last row spanning every column, so it sits under the summary
            // whatever row it held before.
            grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
            break;
        }
    }
}

void ProblemReportAlert::act(QAbstractButton* button) {
    // Without a mail program the address is shown instead, to copy.
    if (button == writeEmail_)
        LinkAlert::open(parentWidget(), opener_, clipboard_, ProblemReport::mailUrl(versionText_, summaryText_));
    // Copy Address does nothing without a clipboard.
    if (button == copyAddress_ && clipboard_) clipboard_->setText(QString::fromLatin1(ProductSite::supportAddress));
}

} // namespace hollowmere
