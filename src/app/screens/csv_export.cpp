/*
 * Writes the focus's subtree to a CSV file on a pool thread and turns a failure into an alert.
 * write copies the tree into a shared snapshot and captures the focus and the encoded path, so the
 * worker reads nothing of the live report. Its future holds an empty string on success, or the
 * error text. writeAndReport chains onto that future and shows a window-modal warning only when
 * the text is not empty.
 */
#include "screens/csv_export.h"

#include "model/report_model.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <system_error>

namespace hollowmere {

QString CsvExport::proposedName(const ReportModel& report) {
    return report.displayName(report.focus()) + QStringLiteral(".csv");
}

QFuture<QString> CsvExport::write(const ReportModel& report, const QString& path) {
    // The copy is the point: the report's tree may change while the file is written.
    auto tree = std::make_shared<const FileTree>(report.storage());
    const NodeID focus = report.focus();
    // The path is converted to the platform's file-name encoding before it is handed to the
    // worker.
    return QtConcurrent::run([tree, focus, path = QFile::encodeName(path).toStdString()]() -> QString {
        QThread::currentThread()->setPriority(QThread::HighPriority);
        try {
            tree->writeCSV(focus, path);
            return {};
        } catch (const std::system_error& error) {
            return QString::fromStdString(error.code().message());
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    });
}

QFuture<void> CsvExport::writeAndReport(QWidget* parent, const ReportModel& report, const QString& path) {
    QPointer<QWidget> host = parent;
    const QString fileName = QFileInfo(path).fileName();
    // The continuation runs in parent's thread; host turns null once the widget is gone, and then
    // no alert is shown.
    return write(report, path).then(parent, [host, fileName](const QString& error) {
        if (error.isEmpty() || !host) return;
        auto* box =
            new QMessageBox(QMessageBox::Warning, QObject::tr("Export as CSV…"),
                            QObject::tr("The file “%1” couldn't be saved.").arg(fileName), QMessageBox::Ok, host);
        box->setObjectName(QStringLiteral("exportError"));
        box->setInformativeText(error);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    });
}

} // namespace hollowmere
