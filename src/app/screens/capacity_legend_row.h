#pragma once

#include "screens/capacity_bar.h"
#include "screens/size_text.h"

#include <QWidget>

namespace hollowmere {

// One line of the capacity bar's legend: a square in the part's colour, its title, and its size
// on the right. Assistive tools read it as one element: "title, size".
class CapacityLegendRow : public QWidget {
    Q_OBJECT

public:
    CapacityLegendRow(CapacityBar::Part::Role role, const QString& title, int64_t bytes, const SizeText& sizeText,
                      QWidget* parent = nullptr);

    CapacityBar::Part::Role role() const { return role_; }
    QString title() const { return title_; }
    QString sizeText() const { return size_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CapacityBar::Part::Role role_;
    QString title_;
    QString size_;
};

} // namespace hollowmere
