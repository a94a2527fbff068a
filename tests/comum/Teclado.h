// Typing into a control as a person does.
#pragma once

#include <QTest>
#include <QWidget>

namespace Teclado {

// The text key by key; letters outside ASCII arrive as a key with that text,
// as a keyboard layout with accents sends them.
inline void Digita(QWidget* p_Controle, const QString& p_Texto)
{
    for (QChar caractere : p_Texto)
        if (caractere.unicode() < 0x80)
            QTest::keyClick(p_Controle, char(caractere.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, p_Controle, Qt::Key_unknown, QString(caractere), Qt::NoModifier);
}

} // namespace Teclado
