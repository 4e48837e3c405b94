#pragma once
// What each key does in the PDF view. Held modifiers make no difference, except Ctrl for zoom.
#include <Qt>

enum class PdfKeyAction {
    None,
    PreviousPage,
    NextPage,
    FirstPage,
    LastPage,
    ZoomIn,
    ZoomOut,
    ScrollDown,
    ScrollUp,
    ScrollRight,
    ScrollLeft,
};

[[nodiscard]] PdfKeyAction pdfKeyAction(int key, Qt::KeyboardModifiers modifiers);
