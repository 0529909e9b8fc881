#pragma once

#include <QPushButton>

#include <utility>

namespace hollowmere {

// A push button with a fixed text: named `objectName` (for tests and style sheets), its text as
// its accessible name, and `run` called with `context` when it is clicked.
template <typename Context, typename Run>
QPushButton* pushButton(const QString& text, const QString& objectName, Context* context, Run&& run) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    QObject::connect(button, &QPushButton::clicked, context, std::forward<Run>(run));
    return button;
}

} // namespace hollowmere
