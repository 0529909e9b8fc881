#pragma once

#include "model/local_snapshot.h"
#include "model/size_format.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QHBoxLayout;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace hollowmere {

class SnapshotList;

// The sheet over a report of a whole btrfs volume that lists the snapshots snapper keeps of it:
// the ones its cleanup may delete, newest first, and the one the system boots from. An
// administrator deletes one at a time after a confirmation, and the sheet tells what came of
// it. It reads the list and calls its refresh and delete only; while shown it reloads the list
// at once and every 10 seconds, never during a delete. Window-modal over the report.
class SnapshotsSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr std::chrono::seconds refreshInterval{10};

    // `done`: what the Done button runs (it clears the outcome and closes the sheet).
    SnapshotsSheet(SnapshotList& snapshots, SizeFormat size, std::function<void()> done, QWidget* parent = nullptr);

    // The confirmation's title for a snapshot, and its message.
    static QString confirmationTitle(const LocalSnapshot& snapshot);
    static QString confirmationText();
    // The confirmation while one is asked, else null.
    QMessageBox* confirmation() const { return asking_; }
    // Every text shown, top to bottom (for tests and assistive tools).
    QStringList texts() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void buildIntro(QVBoxLayout* column, const SnapshotList& list);
    QScrollArea* buildList(const SnapshotList& list);
    QHBoxLayout* buildDoneRow(const SnapshotList& list);
    void tick();
    void ask(const LocalSnapshot& snapshot);
    QWidget* outcomeBox();
    QWidget* row(const LocalSnapshot& snapshot);
    QVBoxLayout* rowWords(const LocalSnapshot& snapshot);
    void addRowAction(QHBoxLayout* line, const LocalSnapshot& snapshot);
    QWidget* systemBox(const LocalSnapshot& snapshot);

    QPointer<SnapshotList> snapshots_;
    SizeFormat size_;
    std::function<void()> done_;
    QWidget* page_ = nullptr;
    QTimer refresher_;
    bool refreshing_ = false;
    QPointer<QMessageBox> asking_;
};

} // namespace hollowmere
