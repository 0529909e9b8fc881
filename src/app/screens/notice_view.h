#pragma once

#include "model/notice.h"
#include "model/size_format.h"

#include <QWidget>

#include <string_view>

class QHBoxLayout;
class QLabel;

namespace hollowmere {

class ElidedLabel;

// The report's notice in the cleanup bar: a symbol and the headline in the callout font, and
// under it the detail in the caption font. A move that went through shows its detail in full
// (at most 460 px wide); a move or put-back that left items behind quotes the first reason on
// one line (at most 360 px, the whole reason as tooltip).
class NoticeView : public QWidget {
    Q_OBJECT

public:
    NoticeView(const Notice& notice, SizeFormat size, QWidget* parent = nullptr);

    std::string_view symbol() const { return symbol_; }
    QString headline() const;
    // The text under the headline; empty when it has none.
    QString detail() const;

    // The symbol of each case.
    static std::string_view symbolOf(const Notice& notice);

protected:
    void changeEvent(QEvent* event) override;

private:
    QHBoxLayout* buildHeadline(const Notice& notice, SizeFormat size);
    QWidget* buildDetail(const QString& detail, bool trashed, bool leftBehind);
    void showSymbol();

    std::string_view symbol_;
    QLabel* icon_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* detail_ = nullptr;      // trashed, putBack
    ElidedLabel* reason_ = nullptr; // notMoved, notPutBack
};

} // namespace hollowmere
