#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace hollowmere {

class ReportModel;

// "Export as CSV…": the focus's subtree written on a worker from a copy of the tree, so later
// edits of the report do not reach the file.
namespace CsvExport {

// The file name the save panel proposes: the focus's display name (the target's name at the
// root) followed by ".csv".
QString proposedName(const ReportModel& report);
// Writes the focus's subtree to `path` on a worker; the future holds the error text, empty on
// success.
QFuture<QString> write(const ReportModel& report, const QString& path);
// Writes, then shows a failure in an alert over `parent` (objectName "exportError").
QFuture<void> writeAndReport(QWidget* parent, const ReportModel& report, const QString& path);

} // namespace CsvExport

} // namespace hollowmere
