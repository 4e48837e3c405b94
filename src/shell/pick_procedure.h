#pragma once
// The pick-a-file procedure every viewer shares: the dialog with one filter, the optional
// extension test with its wrong-type bar, and the viewer's own way of reporting failures.
#include "core/files/file_kinds.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace shell {

class Screen;

// The extensions a viewer's dialog offers, in dialog order.
[[nodiscard]] QStringList dialogExtensions(core::DocumentKind kind);

struct FailureReport {
    enum class Kind { DiagnosticLine, PlainBar, TitledBar, ControllerError };
    Kind kind = Kind::DiagnosticLine;
    QString prefix;                             // put before the error's text
    std::function<void(const QString &)> setError; // ControllerError only
    std::optional<QColor> background;           // TitledBar only
    std::optional<QColor> text;                 // TitledBar only

    static FailureReport diagnostic(QString prefix) { return {Kind::DiagnosticLine, std::move(prefix), {}, {}, {}}; }
    static FailureReport plainBar(QString prefix) { return {Kind::PlainBar, std::move(prefix), {}, {}, {}}; }
    static FailureReport titledBar(QString prefix) { return {Kind::TitledBar, std::move(prefix), {}, {}, {}}; }
    static FailureReport controllerError(std::function<void(const QString &)> set, QString prefix = {})
    {
        return {Kind::ControllerError, std::move(prefix), std::move(set), {}, {}};
    }
};

struct PickParams {
    QStringList extensions;
    bool extensionTest = false;
    QString wrongTypeMessage;
    FailureReport failure;
};

class PickProcedure
{
public:
    using Chosen = std::function<void(const QString &path)>;
    using Cancelled = std::function<void()>;

    // Runs the dialog; results reach the callbacks only while `context` is alive.
    // Wrong-type bars are shown on `screen`.
    static void run(QObject *context, Screen *screen, const PickParams &params, Chosen onChosen,
                    Cancelled onCancelled = {});
    static void report(const FailureReport &failure, Screen *screen, const QString &error);
    // The diagnostic line goes to the debug log only.
    static void diagnostic(const QString &prefix, const QString &error);

    // While one is alive, run() takes `path` as the dialog's answer, at once and without
    // showing the dialog, so a file reached another way goes through the viewer's own pick
    // (its emptying, extension test and messages). Interface thread only; does not nest.
    class PresetAnswer
    {
    public:
        explicit PresetAnswer(const QString &path);
        ~PresetAnswer();
        PresetAnswer(const PresetAnswer &) = delete;
        PresetAnswer &operator=(const PresetAnswer &) = delete;
    };
};

} // namespace shell
