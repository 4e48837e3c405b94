/*
 * Declares a shell screen whose private helpers add titles, texts and links to a given column; a
 * link's action is a plain function pointer, so it carries no state of its own.
 */
#pragma once
// How to ask for help.
#include "shell/screen.h"

class QVBoxLayout;

class SupportScreen : public shell::Screen
{
    Q_OBJECT
public:
    explicit SupportScreen(QWidget *parent = nullptr);

private:
    void build();
    void _buildSectionTitle(QVBoxLayout *column, const QString &text);
    void _buildSectionBody(QVBoxLayout *column, const QString &text);
    void _buildContactLink(QVBoxLayout *column, const QString &icon, const QString &text, void (*action)());
};
