#pragma once

#include <QMargins>
#include <QSize>

namespace hollowmere {

// The sizes and spacings the screens share, in device-independent pixels. A step is named after
// what it usually separates; steps a pixel apart are distinct on purpose (the views were drawn
// with them). A size that belongs to one widget type stays a named constant of that type.
struct Metrics {
    // Spacing between the items of a layout, smallest first.
    static constexpr int flush = 0;       // items that touch: panes, stacked parts
    static constexpr int hairline = 1;    // the lines of one figure: a total and its count
    static constexpr int lineGap = 2;     // a line and the details under it
    static constexpr int titleGap = 3;    // a large title and the line under it
    static constexpr int noteGap = 4;     // a heading and its note
    static constexpr int symbolGap = 5;   // a small symbol and its text
    static constexpr int itemGap = 6;     // the items of one group: chips, a section's parts
    static constexpr int cardLineGap = 7; // the lines of a disk's card
    static constexpr int relatedGap = 8;  // the related parts of a row or a column
    static constexpr int controlGap = 10; // the rows of a form, buttons side by side
    static constexpr int groupGap = 12;   // a label and its control, the groups of a sheet
    static constexpr int headerGap = 14;  // a mark and the header's text
    static constexpr int cardGap = 16;    // a card's symbol and its text
    static constexpr int sectionGap = 18; // the sections of a page
    static constexpr int pageGap = 20;    // the blocks of a roomy page

    // Padding around a layout's contents.
    static constexpr int windowPadding = 40; // a page with a single centred task
    static constexpr int pagePadding = 32;   // a scrolled page of cards
    static constexpr int sheetPadding = 24;  // sheets and dialogs
    static constexpr int cardPadding = 16;   // a card
    static constexpr int panelPadding = 12;  // a panel inside a sheet or a window
    static constexpr int rowPadding = 10;    // a row of a list inside a sheet
    static constexpr int paneInset = 14;     // the sides of a pane's header and of the bottom bar

    // Symbols, by the side of their square.
    static constexpr int largeSymbol = 48;      // a disk's or a choice's symbol, a program to drag
    static constexpr int emptyStateSymbol = 40; // over the words of an empty list
    static constexpr int rowSymbol = 18;        // the symbol in front of a row's name
    static constexpr int lineSymbol = 14;       // a symbol inside a line of text
    static constexpr int noteSymbol = 12;       // a symbol before a note under a header

    // Margins made of the steps above.
    static constexpr QMargins noMargins{};
    static constexpr QMargins around(int side) { return {side, side, side, side}; }
    static constexpr QMargins sides(int leftRight, int topBottom) {
        return {leftRight, topBottom, leftRight, topBottom};
    }
    static constexpr QMargins horizontal(int side) { return {side, 0, side, 0}; }
    static constexpr QMargins vertical(int side) { return {0, side, 0, side}; }
    static constexpr QMargins above(int top) { return {0, top, 0, 0}; }
    static constexpr QMargins indented(int left) { return {left, 0, 0, 0}; }
    static constexpr QSize square(int side) { return {side, side}; }
};

} // namespace hollowmere
