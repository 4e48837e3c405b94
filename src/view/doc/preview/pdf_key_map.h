#pragma once
// What each key does in the PDF view. Held modifiers make no difference, except Ctrl for zoom
// and fitting.
#include <Qt>

enum class PdfKeyAction {
    None,
    PreviousPage,
    NextPage,
    FirstPage,
    LastPage,
    ZoomIn,
    ZoomOut,
    FitWidth,
    FitPage,
    ActualSize,
    ScrollDown,
    ScrollUp,
    ScrollRight,
    ScrollLeft,
};

[[nodiscard]] PdfKeyAction pdfKeyAction(int key, Qt::KeyboardModifiers modifiers);
// A held key acts again, except for the fit commands: they have one place to go.
[[nodiscard]] bool pdfKeyRepeats(PdfKeyAction action);
