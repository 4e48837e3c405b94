/*
 * Turns one pick into one of three outcomes: a chosen path, a cancel or a reported failure. run
 * wraps the callbacks in a single handler and gives it either the preset answer at once or the
 * file dialog's result later, so both take the same path through the checks. Failures go through
 * report, which picks the channel named in the FailureReport.
 */
#include "shell/pick_procedure.h"

#include "core/files/file_kinds.h"
#include "shell/core_text.h"
#include "shell/file_dialog_service.h"
#include "shell/navigator.h"
#include "shell/screen.h"

#include <QDebug>
#include <utility>

namespace shell {
namespace {
// Holds the one waiting answer for the process. PresetAnswer fills it and run empties it.
std::optional<QString> &presetAnswer()
{
    static std::optional<QString> answer;
    return answer;
}
} // namespace

PickProcedure::PresetAnswer::PresetAnswer(const QString &path) { presetAnswer() = path; }
PickProcedure::PresetAnswer::~PresetAnswer() { presetAnswer().reset(); }

QStringList dialogExtensions(core::DocumentKind kind)
{
    QStringList out;
    for (std::string_view ext : core::acceptedExtensions(kind))
        out << QString::fromLatin1(ext.data(), qsizetype(ext.size()));
    return out;
}

void PickProcedure::diagnostic(const QString &prefix, const QString &error)
{
    qDebug().noquote() << prefix + error;
}

void PickProcedure::report(const FailureReport &failure, Screen *screen, const QString &error)
{
    const QString text = failure.prefix + error;
    switch (failure.kind) {
    case FailureReport::Kind::DiagnosticLine:
        diagnostic(failure.prefix, error);
        break;
    case FailureReport::Kind::PlainBar:
        // With no screen left to show it on, the message is dropped.
        if (screen)
            screen->showPlainMessage(text);
        break;
    case FailureReport::Kind::TitledBar:
        Navigator::showError(text, failure.background, failure.text);
        break;
    case FailureReport::Kind::ControllerError:
        if (failure.setError)
            failure.setError(text);
        break;
    }
}

void PickProcedure::run(QObject *context, Screen *screen, const PickParams &params, Chosen onChosen,
                        Cancelled onCancelled)
{
    QPointer<QObject> alive(context);
    QPointer<Screen> screenAlive(screen);
    // The handler can run after run has returned, so it holds its own copy of params and guarded
    // pointers to the context and the screen.
    auto handle =
        [alive, screenAlive, params, onChosen = std::move(onChosen), onCancelled = std::move(onCancelled)](
            const FileDialogResult &result) {
            // The screen may have closed while the dialog was open: drop the result.
            if (!alive)
                return;
            switch (result.status) {
            case FileDialogResult::Status::Cancelled:
                if (onCancelled)
                    onCancelled();
                return;
            case FileDialogResult::Status::Failed:
                // The screen may be gone although the context lives, in which case report receives
                // null.
                report(params.failure, screenAlive, result.error);
                return;
            case FileDialogResult::Status::Chosen:
                break;
            }
            // Done on the result, so a preset path is tested as well. A path that fails shows the
            // bar and calls neither callback.
            if (params.extensionTest && !core::passesExtensionTest(result.path.toStdString(), Utf8List(params.extensions).views())) {
                if (screenAlive)
                    screenAlive->showPlainMessage(params.wrongTypeMessage, 4000);
                return;
            }
            if (onChosen)
                onChosen(result.path);
        };
    // The exchange empties the slot before the handler runs, so one preset answers one run. A
    // second run started from onChosen opens the dialog.
    if (std::optional<QString> preset = std::exchange(presetAnswer(), std::nullopt)) {
        handle({FileDialogResult::Status::Chosen, *preset, {}});
        return;
    }
    FileDialogService::instance().open({params.extensions}, std::move(handle));
}

} // namespace shell
