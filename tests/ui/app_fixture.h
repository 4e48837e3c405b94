#pragma once
// Helpers for screen tests: one prepared application root per test, a stand-in for the
// open-file dialog, and a stand-in viewer screen.
#include "my_app.h"
#include "shell/file_dialog_service.h"
#include "shell/navigation_stack.h"
#include "shell/navigator.h"
#include "shell/pick_procedure.h"
#include "shell/titled_message_bar.h"
#include "shell/viewer_screen.h"
#include "view/doc/media/sound_output.h"

#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <memory>

// Answers dialogs from a script; answers can be held back and released later.
class FakeFileDialog : public shell::FileDialogService
{
public:
    FakeFileDialog() { shell::FileDialogService::setInstance(this); }
    ~FakeFileDialog() override { shell::FileDialogService::setInstance(nullptr); }

    void open(const shell::FileDialogRequest &request, std::function<void(shell::FileDialogResult)> done) override
    {
        requests.push_back(request);
        pending.push_back(std::move(done));
        if (!holdAnswers)
            answerNext();
    }
    void queue(shell::FileDialogResult result) { answers.push_back(std::move(result)); }
    void answerNext()
    {
        if (pending.empty() || answers.empty())
            return;
        auto done = std::move(pending.front());
        pending.pop_front();
        auto result = answers.front();
        answers.pop_front();
        done(result);
    }
    static shell::FileDialogResult chosen(const QString &path) { return {shell::FileDialogResult::Status::Chosen, path, {}}; }
    static shell::FileDialogResult cancelled() { return {shell::FileDialogResult::Status::Cancelled, {}, {}}; }
    static shell::FileDialogResult failed(const QString &error) { return {shell::FileDialogResult::Status::Failed, {}, error}; }

    bool holdAnswers = false;
    std::vector<shell::FileDialogRequest> requests;
    std::deque<std::function<void(shell::FileDialogResult)>> pending;
    std::deque<shell::FileDialogResult> answers;
};

// A viewer with the PDF frame, standing in for the real viewers.
class StandInViewer : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit StandInViewer(QWidget *parent = nullptr) : ViewerScreen(shell::frames::pdf(), parent) {}
    void openFile(const QString &path) override
    {
        opened << path;
        frame()->setCurrentFile(path);
    }
    QStringList opened;

protected:
    void pickFile() override
    {
        shell::PickProcedure::run(this, this,
                                  {.extensions = {QStringLiteral("pdf")}, .extensionTest = true,
                                   .wrongTypeMessage = QStringLiteral("Please select a valid PDF file"),
                                   .failure = shell::FailureReport::diagnostic(QStringLiteral("Error picking file: "))},
                                  [this](const QString &path) { frame()->setCurrentFile(path); });
    }
};

// Writes `bytes` to `name` in `dir` and returns the path.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const std::string &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a fixture file");
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

// The screens behave as on a machine with a sound device, whatever this one has; a test of the
// missing-device notice sets its own check and puts this one back.
inline void assumeSoundOutput() { SoundOutput::setCheck([] { return true; }); }

inline std::unique_ptr<MyApp> makeApp(int width = 1280, int height = 800)
{
    static bool prepared = false;
    if (!prepared) {
        MyApp::prepare();
        assumeSoundOutput();
        prepared = true;
    }
    auto app = std::make_unique<MyApp>();
    app->stack()->setAnimationsEnabled(false);
    app->resize(width, height);
    app->show();
    return app;
}
