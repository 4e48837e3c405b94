#pragma once
// The open-file dialog behind an interface, so tests can stand in for it.
// open() never blocks: the window stays live and `done` runs once, later, on the interface thread.
#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

struct FileDialogRequest {
    QStringList extensions; // lower-case, without the dot, in dialog order
};

struct FileDialogResult {
    enum class Status { Chosen, Cancelled, Failed };
    Status status = Status::Cancelled;
    QString path;
    QString error;
};

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    virtual void open(const FileDialogRequest &request, std::function<void(FileDialogResult)> done) = 0;

    [[nodiscard]] static FileDialogService &instance();
    // Test seam: replaces the dialog; pass nullptr to restore the real one. Not owned.
    static void setInstance(FileDialogService *service);

    // "Files (*.xlsx,*.xls)" and the patterns Qt matches with, case-insensitive on every platform.
    [[nodiscard]] static QString filterLabel(const QStringList &extensions);
    [[nodiscard]] static QString filterPattern(const QStringList &extensions);
    [[nodiscard]] static QString qtNameFilter(const QStringList &extensions);
};

// The toolkit's own dialog, without an owner window and without the platform's native
// dialog (which would add the chosen file to the desktop's recent-files list). The folders
// visited are kept here for the run only, since the dialog's own settings are never written.
class QtFileDialogService : public FileDialogService
{
public:
    void open(const FileDialogRequest &request, std::function<void(FileDialogResult)> done) override;

private:
    QStringList m_history;
};

} // namespace shell
