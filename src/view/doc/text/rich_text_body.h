#pragma once
// The Markdown and HTML bodies: a rendered document in a read-only view with the shared
// side inset. Links are drawn as links; "#id" links scroll to their anchor, others do nothing.
#include <QTextBrowser>

class RichTextBody : public QTextBrowser
{
    Q_OBJECT
public:
    explicit RichTextBody(bool selectable, QWidget *parent = nullptr);

    // Takes the document; the old one is deleted.
    void showDocument(QTextDocument *document);

protected:
    // Pictures are not loaded from here: a document names nothing this view fetches by itself.
    QVariant loadResource(int type, const QUrl &name) override;
};
