#pragma once
// What the product is, its aim and how to reach its maker.
#include "shell/screen.h"

class QLayout;
class QVBoxLayout;

class AboutUsScreen : public shell::Screen
{
    Q_OBJECT
public:
    explicit AboutUsScreen(QWidget *parent = nullptr);

private:
    void build();
    void _buildSectionTitle(QVBoxLayout *column, const QString &text);
    void _buildSectionBody(QVBoxLayout *column, const QString &text);
    void _buildContactLink(QVBoxLayout *column, const QString &icon, const QString &text, void (*action)());
    QWidget *buildLogo();
};
