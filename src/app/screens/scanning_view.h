#pragma once

#include "model/size_format.h"
#include "screens/screen_page.h"

#include <functional>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class QPushButton;

namespace hollowmere {

class ScanSession;

// The scanning screen: the target's name, a progress bar when the target is a volume (the
// session has a fraction), the counts, the folder being read, and Cancel (Escape).
class ScanningView : public ScreenPage {
    Q_OBJECT

public:
    ScanningView(ScanSession& session, SizeFormat size, std::function<void()> onCancel, QWidget* parent = nullptr);

    ScanSession& session() const { return session_; }
    QString title() const override;
    QString subtitle() const override;

    // "1 item · 4 kB", "1,234 items · 5 MB".
    QString countLine() const;
    // The folder being read, elided in the middle to `width` pixels.
    QString currentFolderText(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildProgress(QVBoxLayout* stack);
    void showProgress();

    ScanSession& session_;
    SizeFormat size_;
    std::function<void()> onCancel_;
    QProgressBar* bar_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* folder_ = nullptr;
};

} // namespace hollowmere
