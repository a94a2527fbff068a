// A window of the test's own for the labelled controls, a program folder in
// a temporary directory, and every message recorded.
#pragma once

#include "comum/RelatorTeste.h"
#include "comum/SistemaTeste.h"
#include "comum/Teclado.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

class AmbienteControles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pasta.isValid());
        Sistema = std::make_unique<TSistemaInstalado>(Pasta.path());
        Relator = std::make_unique<TRelatorTeste>();
        Janela = std::make_unique<QWidget>();
        Janela->resize(700, 300);
        // First in the focus chain: the window starts with the keyboard here.
        Fora = new QLineEdit(Janela.get());
        Fora->setObjectName("Fora");
        Fora->setGeometry(600, 270, 90, 22);
    }

    void TearDown() override
    {
        Janela.reset();
        Relator.reset();
        Sistema.reset();
    }

    // Shows the window and gives it the keyboard.
    void MostraJanela()
    {
        Janela->show();
        Janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Janela.get()));
        ASSERT_TRUE(Fora->hasFocus());
    }

    void Foca(QWidget* p_Controle)
    {
        p_Controle->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(p_Controle->hasFocus());
    }

    static void Digita(QWidget* p_Controle, const QString& p_Texto) { Teclado::Digita(p_Controle, p_Texto); }

    QStringList Textos() const
    {
        QStringList textos;
        for (const TMensagem& mensagem : Relator->Mensagens())
            textos << mensagem.Texto;
        return textos;
    }

    // The web addresses the program opened.
    QList<QUrl> Enderecos() const
    {
        std::lock_guard trava((*Sistema)->Trava);
        return (*Sistema)->Enderecos;
    }

    // The colour of the widget's face at p_Ponto, as drawn.
    static QColor CorEm(QWidget* p_Controle, const QPoint& p_Ponto)
    {
        return p_Controle->grab().toImage().pixelColor(p_Ponto);
    }

    QTemporaryDir Pasta;
    std::unique_ptr<TSistemaInstalado> Sistema;
    std::unique_ptr<TRelatorTeste> Relator;
    std::unique_ptr<QWidget> Janela;
    QLineEdit* Fora = nullptr;
};
