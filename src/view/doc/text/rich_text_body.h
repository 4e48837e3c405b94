#pragma once
// The Markdown and HTML bodies: a rendered document in a read-only view with the shared
// side inset. Links are drawn as links; "#id" links scroll to their anchor, others do nothing.
#include <QTextBrowser>

#include <memory>

class RichTextBody : public QTextBrowser
{
    Q_OBJECT
public:
    explicit RichTextBody(bool selectable, QWidget *parent = nullptr);

    // Takes the document; the old one is deleted.
    void showDocument(QTextDocument *document);
    // Shows a document made elsewhere (on a worker, then moved to this thread); kept alive here.
    void showDocument(std::shared_ptr<QTextDocument> document);

private:
    void replaceDocument(QTextDocument *document);

    std::shared_ptr<QTextDocument> m_shared;

protected:
    // Pictures are not loaded from here: a document names nothing this view fetches by itself.
    QVariant loadResource(int type, const QUrl &name) override;
};
