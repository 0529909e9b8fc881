#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace hollowmere {

// "About Hollowmere": the mark, the name, the version and the credits (the warranty sentence and
// the third-party notices compiled into the app), on the theme's canvas. One window, not modal,
// like the other windows of the desktop's own About panels.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QString versionText() const;
    QString credits() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* buildCredits();
    void showMark();

    QLabel* mark_ = nullptr;
    QLabel* version_ = nullptr;
    QPlainTextEdit* credits_ = nullptr;
};

} // namespace hollowmere
