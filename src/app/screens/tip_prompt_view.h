#pragma once

#include "model/size_format.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hollowmere {

// The tip prompt that may follow a quit from the menu after space was freed: the app's mark,
// thanks, how much went to the Trash, the Ko-fi button (Return) and "Not Now" (Escape). A
// borderless panel on the theme's surface, moved by its background; accepted when the user
// chose to leave a tip.
class TipPromptView : public QDialog {
    Q_OBJECT

public:
    TipPromptView(uint64_t moved, SizeFormat format, QWidget* parent = nullptr);

    // Shows the prompt modally; true when the user chose to leave a tip.
    static bool run(QWidget* parent, uint64_t moved, SizeFormat format);
    // The Ko-fi image button, `height` points high, drawn for screens up to `density`.
    static QPushButton* kofiButton(int height, qreal density);

    QString message() const;
    QPushButton* tipButton() const { return tip_; }
    QPushButton* notNowButton() const { return notNow_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QVBoxLayout* buildWords(uint64_t moved, SizeFormat format);
    QVBoxLayout* buildActions(qreal density);
    QLabel* message_ = nullptr;
    QPushButton* tip_ = nullptr;
    QPushButton* notNow_ = nullptr;
};

} // namespace hollowmere
