/*
 * Holds the settings in which the viewers' headers differ, with one ready-made set per viewer. The
 * member defaults describe a header with all its gaps, and each function under frames names only
 * its texts, its kind and the fields where it departs from them. Changing a default therefore
 * changes every variant that leaves that field out. Designated initialisers must follow the order
 * of declaration, so moving a field can break these functions.
 */
#pragma once
// What differs between the viewer screens' frames; everything else is shared.
#include "core/files/file_kinds.h"
#include "kit/soft_theme.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <optional>

namespace shell {

// Each value stands for one Navigator call, chosen in ViewerFrame::goBack.
enum class BackAction { PopIfPossible, Pop, StateBack };
enum class ChooseGap { Always, WhileFileShown, Never };

struct ViewerFrameParams {
    QString title;
    // Stands in the file-name line while the current path is empty.
    QString emptyText;
    QString chooseLabel;
    BackAction back = BackAction::PopIfPossible;
    bool gapAfterBack = true;           // the 12 after the back button
    ChooseGap chooseGap = ChooseGap::Always; // the 8 before the choose button
    bool finalGap = true;               // the 12 at the row's end
    // Also decides the title's ink when titleColor is empty.
    QColor headerColor = QColor::fromRgba(kit::colors::kGrey200);
    // Left, top, right, bottom: 16 at the sides, 12 above and below.
    QMargins headerMargins{16, 12, 16, 12};
    // Black unless a variant says otherwise, so the fallback needs an explicit std::nullopt.
    std::optional<QColor> titleColor = QColor::fromRgba(kit::colors::kBlack); // empty: default text colour
    bool extensionTest = false;
    // The kind whose dialog extensions make the shown file's neighbours; none: no neighbours.
    std::optional<core::DocumentKind> kind;
};

// The seven variants, with each viewer's own texts.
namespace frames {

[[nodiscard]] inline ViewerFrameParams pdf()
{
    return {.title = QStringLiteral("PDF View"), .emptyText = QStringLiteral("No pdf file selected"),
            .chooseLabel = QStringLiteral("Choose Pdf"), .extensionTest = true, .kind = core::DocumentKind::Pdf};
}
[[nodiscard]] inline ViewerFrameParams image()
{
    return {.title = QStringLiteral("Image View"), .emptyText = QStringLiteral("No image selected"),
            .chooseLabel = QStringLiteral("Choose File"), .extensionTest = true, .kind = core::DocumentKind::Image};
}
// The one variant whose title ink is derived from the header colour, and the one whose choose gap
// comes and goes with the file.
[[nodiscard]] inline ViewerFrameParams text()
{
    return {.title = QStringLiteral("Text View"), .emptyText = QStringLiteral("No Text file selected"),
            .chooseLabel = QStringLiteral("Choose File"), .back = BackAction::Pop,
            .chooseGap = ChooseGap::WhileFileShown, .finalGap = false, .titleColor = std::nullopt, .kind = core::DocumentKind::Text};
}
[[nodiscard]] inline ViewerFrameParams excel()
{
    return {.title = QStringLiteral("Excel View"), .emptyText = QStringLiteral("No Excel file selected"),
            .chooseLabel = QStringLiteral("Choose Excel"), .finalGap = false, .kind = core::DocumentKind::Excel};
}
[[nodiscard]] inline ViewerFrameParams csv()
{
    return {.title = QStringLiteral("Csv View"), .emptyText = QStringLiteral("No CSV file selected"),
            .chooseLabel = QStringLiteral("Choose Csv"), .finalGap = false, .kind = core::DocumentKind::Csv};
}
// The one variant with its own panel colour and margins, 12 at the sides and 16 above and below.
// It has no gaps, so its spacing rests on the margins and the controls.
[[nodiscard]] inline ViewerFrameParams audio()
{
    return {.title = QStringLiteral("Audio Viewer"), .emptyText = QStringLiteral("No Audio Selected"),
            .chooseLabel = QStringLiteral("Choose File"), .back = BackAction::StateBack, .gapAfterBack = false,
            .chooseGap = ChooseGap::Never, .finalGap = false,
            .headerColor = QColor::fromRgba(kit::colors::kAudioHeader), .headerMargins = {12, 16, 12, 16}, .kind = core::DocumentKind::Audio};
}
// Drops the same gaps as audio but keeps the default panel and margins.
[[nodiscard]] inline ViewerFrameParams video()
{
    return {.title = QStringLiteral("Video View"), .emptyText = QStringLiteral("No video"),
            .chooseLabel = QStringLiteral("Choose File"), .back = BackAction::Pop, .gapAfterBack = false,
            .chooseGap = ChooseGap::Never, .finalGap = false, .kind = core::DocumentKind::Video};
}

} // namespace frames
} // namespace shell
