#pragma once

#include "model/size_format.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <string_view>

class QHBoxLayout;
class QLabel;

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace hollowmere {

class CleanupChip;
class FileManager;
class NoticeView;
class ReportModel;

// The strip at the bottom of the report screen that holds the cleanup tray: the trash symbol;
// the report's notice (with Undo after a move, and a close button), else the tray's items as
// chips, else two lines that say how to fill it; the tray's total and count, "Remove All" and
// "Move to Trash…", which asks for confirmation first. Items dragged from the map and the lists
// drop onto it. Everything it shows is read from the report; its own state is only whether a
// drag hovers over it.
class CleanupBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 66;

    CleanupBar(ReportModel& report, SizeFormat size, FileManager& fileManager, QWidget* parent = nullptr);
    ~CleanupBar() override;

    bool isTargeted() const { return targeted_; }
    std::string_view symbol() const;
    QList<CleanupChip*> chips() const;
    // The notice shown; null when the bar shows chips or the hint.
    NoticeView* noticeView() const { return notice_; }
    // The confirmation while it is open; null otherwise.
    QMessageBox* confirmation() const { return confirmation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* buildNoticePage();
    QWidget* buildChips();
    QWidget* buildHint();
    QWidget* buildTotals();
    void buildButtons(QHBoxLayout* row);
    void watchReport();
    void setTargeted(bool targeted);
    void showNotice();
    void showChips();
    void showState();
    void showSymbol();
    void showConfirmation();

    ReportModel& report_;
    SizeFormat size_;
    FileManager& fileManager_;
    bool targeted_ = false;
    QLabel* symbol_ = nullptr;
    QStackedWidget* middle_ = nullptr;
    QWidget* noticePage_ = nullptr;
    QHBoxLayout* noticeRow_ = nullptr;
    NoticeView* notice_ = nullptr;
    QPushButton* undo_ = nullptr;
    QToolButton* close_ = nullptr;
    QScrollArea* chipScroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QList<CleanupChip*> chips_;
    QWidget* hint_ = nullptr;
    QWidget* totals_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* removeAll_ = nullptr;
    QPushButton* moveToTrash_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};

} // namespace hollowmere
