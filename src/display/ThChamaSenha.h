// The called-ticket poller: re-runs the window's query once a cycle and shows
// each called ticket in turn, with its desk, banner, history and chime.
#pragma once

#include "diagnostics/untErros_E_Excecoes.h"

#include <QString>
#include <QThread>

#include <functional>

class TFrmPrincipal;

class ThChamaSenha : public QThread
{
    Q_OBJECT
public:
    explicit ThChamaSenha(TFrmPrincipal* p_Janela);

    QString FSenha;
    QString FPreferencial;
    QString FMesa;
    QString FSenhaAnterior;
    QString FUltSenha, FUltMesa, FUltPref;
    QString FUltSenha1, FUltSenha2, FUltSenha3;
    QString FUltMesa1, FUltMesa2, FUltMesa3;
    QString FUltPref1, FUltPref2, FUltPref3;
    int FTempoCursor = 0;
    TErros_E_Excecoes FExcecoes;

    // Pollers running at this moment in the process.
    static int Ativos();

    // The desk number shown: the trimmed value cut to two characters.
    static QString NumeroMesaExibido(const QString& p_NumeroMesa);

protected:
    void run() override;

private:
    void Ciclo();
    void LeLinha();
    void DeslocaHistorico();
    // Runs in the window thread while this thread waits. p_ComLinha: a row is
    // shown (banner and location follow it); otherwise the panels are blanked.
    void AtualizaTela(bool p_ComLinha);
    void NaJanela(const std::function<void()>& p_Acao);

    TFrmPrincipal* FJanela;
    QString FLocal;      // trimmed LOCAL_ATEND of the row
    QString FNumeroMesa; // trimmed NUMERO_MESA of the row
};
