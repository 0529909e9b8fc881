#pragma once

#include "model/size_format.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>
#include <vector>

namespace hollowmere {

// Where the items of one move went beyond the user's own Trash.
struct HelperMoves {
    QStringList othersTrash;   // one user name per item in another user's Trash, in move order
    int64_t ownTrash = 0;      // items that went to the user's own Trash
    int64_t systemFolders = 0; // system items, not plain files, moved by the helper to the own Trash
    friend bool operator==(const HelperMoves&, const HelperMoves&) = default;
};

// The one-line report under the cleanup tray about the last move, put-back or failed rescan.
struct Notice {
    struct Trashed { // every item went to the Trash
        uint64_t bytes = 0;
        HelperMoves helper;
        int64_t otherNames = 0;
        bool freesSpace = true;
        friend bool operator==(const Trashed&, const Trashed&) = default;
    };
    struct NotMoved { // at least one item stayed where it was
        int64_t count = 0;
        QString reason;          // why the first of them stayed
        QString name;            // the first of them, as shown; empty when not told
        int64_t moved = 0;       // the items of the same move that did reach the Trash
        uint64_t movedBytes = 0; // and their size
        friend bool operator==(const NotMoved&, const NotMoved&) = default;
    };
    struct PutBack { // every item came back
        uint64_t bytes = 0;
        int64_t othersTrash = 0;
        friend bool operator==(const PutBack&, const PutBack&) = default;
    };
    struct NotPutBack { // at least one item stayed in the Trash
        int64_t count = 0;
        QString reason;
        friend bool operator==(const NotPutBack&, const NotPutBack&) = default;
    };
    struct Failed { // a rescan that failed
        QString text;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    std::variant<Trashed, NotMoved, PutBack, NotPutBack, Failed> value;

    // The first line, sizes in `format`.
    QString headline(SizeFormat format) const;
    // The text under it; empty when there is none.
    QString detail() const;

    friend bool operator==(const Notice&, const Notice&) = default;
};

} // namespace hollowmere
