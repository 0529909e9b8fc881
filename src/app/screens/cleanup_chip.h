#pragma once

#include "model/size_format.h"
#include "scankit/tree/file_tree.h"

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace hollowmere {

class ElidedLabel;
class FileManager;
class ReportModel;

// One item of the cleanup tray: a capsule with the item's icon, its name (cut in the middle),
// its size and a button that takes it out of the tray. Its tooltip is the item's full path; its
// context menu reveals it in the file manager or takes it out of the tray.
class CleanupChip : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumNameWidth = 170;

    CleanupChip(ReportModel& report, NodeID id, SizeFormat size, FileManager& fileManager, QWidget* parent = nullptr);

    NodeID id() const { return id_; }
    QString name() const;
    QString sizeText() const;
    QToolButton& removeButton() const { return *remove_; }
    // A new menu, owned by the caller.
    QMenu* contextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* buildRemoveButton(const QString& name, int side);
    void showRemoveSymbol();

    ReportModel& report_;
    NodeID id_;
    FileManager& fileManager_;
    ElidedLabel* name_ = nullptr;
    QLabel* size_ = nullptr;
    QToolButton* remove_ = nullptr;
};

} // namespace hollowmere
