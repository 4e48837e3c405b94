/*
 * Shows Qt's file dialog without blocking and hands the outcome to a callback. The instance in use
 * is the replacement if one is set, otherwise a single real service that lives on between dialogs
 * and so can carry the visited folders from one to the next. The name filter joins a readable
 * label with the patterns that do the matching.
 */
#include "shell/file_dialog_service.h"

#include "core/files/file_kinds.h"
#include "shell/core_text.h"

#include <QFileDialog>
#include <memory>

namespace shell {
namespace {

FileDialogService *g_override = nullptr;

// "pdf" -> "*.[pP][dD][fF]" so REPORT.PDF is listed where the file system is case-sensitive.
QString caseInsensitivePattern(const QString &extension)
{
    QString pattern = QStringLiteral("*.");
    for (QChar c : extension) {
        // Letters become a two-case set and other characters stay: "mp3" gives "*.[mM][pP]3".
        if (c.isLetter())
            pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

} // namespace

FileDialogService &FileDialogService::instance()
{
    static QtFileDialogService real;
    return g_override ? *g_override : real;
}

void FileDialogService::setInstance(FileDialogService *service) { g_override = service; }

QString FileDialogService::filterLabel(const QStringList &extensions)
{
    // The temporary Utf8List lives until the end of this full expression, so its views stay valid
    // while the core builds the text.
    return QString::fromStdString(core::dialogFilterLabel(Utf8List(extensions).views()));
}

QString FileDialogService::filterPattern(const QStringList &extensions)
{
    return QString::fromStdString(core::dialogFilterPattern(Utf8List(extensions).views()));
}

QString FileDialogService::qtNameFilter(const QStringList &extensions)
{
    // Qt reads the patterns from the last parentheses and, with HideNameFilterDetails,
    // shows only what stands before them: the label exactly as written.
    QStringList patterns;
    for (const QString &ext : extensions)
        patterns << caseInsensitivePattern(ext);
    return filterLabel(extensions) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

void QtFileDialogService::open(const FileDialogRequest &request, std::function<void(FileDialogResult)> done)
{
    auto *dialog = new QFileDialog(nullptr);
    // The dialog has no parent to delete it, so closing it must.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly | QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(qtNameFilter(request.extensions));
    // With nothing visited yet, the dialog keeps the history it starts with.
    if (!m_history.isEmpty())
        dialog->setHistory(m_history);
    // Shared, so that copies of the handler empty one and the same callback.
    auto callback = std::make_shared<std::function<void(FileDialogResult)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [this, dialog, callback](int result) {
        // Kept on cancel too, so folders visited without choosing a file are remembered.
        m_history = dialog->history();
        if (!*callback)
            return;
        // Emptied before it is called, so a second finished signal finds nothing to run.
        auto deliver = std::exchange(*callback, {});
        const QStringList files = dialog->selectedFiles();
        // Accepting with no file, or with several, counts as cancelled.
        if (result == QDialog::Accepted && files.size() == 1)
            deliver({FileDialogResult::Status::Chosen, files.front(), {}});
        else
            deliver({FileDialogResult::Status::Cancelled, {}, {}});
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace shell
