#include "view/doc/preview/pdf_key_map.h"

PdfKeyAction pdfKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    // Ctrl with the page keys steps to another file in the folder, not another page.
    case Qt::Key_PageUp: return ctrl ? PdfKeyAction::None : PdfKeyAction::PreviousPage;
    case Qt::Key_PageDown: return ctrl ? PdfKeyAction::None : PdfKeyAction::NextPage;
    case Qt::Key_Space: return PdfKeyAction::NextPage;
    case Qt::Key_Home: return PdfKeyAction::FirstPage;
    case Qt::Key_End: return PdfKeyAction::LastPage;
    // Shift on the same keys gives "+" and "_" on most layouts.
    case Qt::Key_Equal:
    case Qt::Key_Plus: return ctrl ? PdfKeyAction::ZoomIn : PdfKeyAction::None;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return ctrl ? PdfKeyAction::ZoomOut : PdfKeyAction::None;
    // As desktop PDF readers have them: Ctrl+0 the whole page, Ctrl+1 actual size, Ctrl+2 the width.
    case Qt::Key_0: return ctrl ? PdfKeyAction::FitPage : PdfKeyAction::None;
    case Qt::Key_1: return ctrl ? PdfKeyAction::ActualSize : PdfKeyAction::None;
    case Qt::Key_2: return ctrl ? PdfKeyAction::FitWidth : PdfKeyAction::None;
    case Qt::Key_Down: return PdfKeyAction::ScrollDown;
    case Qt::Key_Up: return PdfKeyAction::ScrollUp;
    case Qt::Key_Right: return PdfKeyAction::ScrollRight;
    case Qt::Key_Left: return PdfKeyAction::ScrollLeft;
    default: return PdfKeyAction::None;
    }
}

bool pdfKeyRepeats(PdfKeyAction action)
{
    return action != PdfKeyAction::FitWidth && action != PdfKeyAction::FitPage && action != PdfKeyAction::ActualSize;
}
