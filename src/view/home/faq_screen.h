/*
 * Builds its page once, in the constructor, from a static list of question and answer pairs that
 * can be read without a screen.
 */
#pragma once
// Ten questions and answers, always fully shown.
#include "shell/screen.h"

class QVBoxLayout;

class FaqScreen : public shell::Screen
{
    Q_OBJECT
public:
    explicit FaqScreen(QWidget *parent = nullptr);

    struct Item {
        QString question;
        QString answer;
    };
    [[nodiscard]] static const std::vector<Item> &items();

private:
    void build();
    QWidget *_buildFaqItem(const QString &question, const QString &answer);
};
