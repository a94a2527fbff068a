#include "ThChamaSenha.h"

#include "ufrmPrincipal.h"
#include "data/untClientDataSet.h"
#include "diagnostics/untLog.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"
#include "platform/Vcl.h"

#include <QMessageBox>
#include <QScopeGuard>

#include <atomic>

namespace {
std::atomic<int> PollersAtivos{0};
constexpr int EsperaCicloMs = 1000;
constexpr int AtualizacoesPorCursor = 10;
}

ThChamaSenha::ThChamaSenha(TFrmPrincipal* p_Janela) : FJanela(p_Janela)
{
    gv_ReiniciarSistema = true;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

QString ThChamaSenha::NumeroMesaExibido(const QString& p_NumeroMesa)
{
    return p_NumeroMesa.trimmed().left(2).trimmed();
}

void ThChamaSenha::NaJanela(const std::function<void()>& p_Acao)
{
    QMetaObject::invokeMethod(FJanela, p_Acao, Qt::BlockingQueuedConnection);
}

int ThChamaSenha::Ativos()
{
    return PollersAtivos;
}

void ThChamaSenha::run()
{
    ++PollersAtivos;
    const auto ao_sair = qScopeGuard([] { --PollersAtivos; });
    FSenhaAnterior.clear();
    FTempoCursor = 0;
    try {
        while (!FJanela->gv_PararThread)
            Ciclo();
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromStdString(e.what());
        NaJanela([mensagem] { QMessageBox::warning(nullptr, "TAVOR", mensagem); });
    }
    if (FJanela->gv_PararThread && FJanela->gv_ConsultaSenhas)
        FJanela->gv_ConsultaSenhas->Close();
}

void ThChamaSenha::Ciclo()
{
    FSenha.clear();
    FMesa.clear();
    FPreferencial.clear();
    FNumeroMesa.clear();
    NaJanela([this] { AtualizaTela(false); });

    TClientDataSet* consulta = FJanela->gv_ConsultaSenhas.get();
    if (!consulta) {
        TSistema::Instancia().Dorme(EsperaCicloMs);
        return;
    }
    consulta->Close();
    TSistema::Instancia().Dorme(EsperaCicloMs);
    try {
        consulta->Open();
    } catch (const Exception& e) {
        // Reported (a lost connection restarts the program); the cycle goes on
        // with no rows and the query is tried again next second.
        FExcecoes.ManipulaExcecoes(nullptr, e);
    }
    while (!consulta->Eof() && !FJanela->gv_PararThread) {
        LeLinha();
        DeslocaHistorico();
        NaJanela([this] { AtualizaTela(true); });
        TSistema::Instancia().Dorme(FJanela->PausaPorSenha());
        consulta->Next();
    }
}

void ThChamaSenha::LeLinha()
{
    const TClientDataSet& consulta = *FJanela->gv_ConsultaSenhas;
    FSenha = consulta.FieldByName("SIGLA_SENHA").AsString() + "-" + consulta.FieldByName("NUMERO_SENHA").AsString();
    // PREFERENCIAL 0 is preferential; a missing value counts as a normal ticket.
    const TField preferencial = consulta.FieldByName("PREFERENCIAL");
    FPreferencial = (!preferencial.IsNull() && preferencial.AsInteger() == 0) ? "Preferencial" : "";
    FLocal = consulta.FieldByName("LOCAL_ATEND").AsString().trimmed();
    FNumeroMesa = consulta.FieldByName("NUMERO_MESA").AsString().trimmed();
    FMesa = FLocal + " " + FNumeroMesa;
}

void ThChamaSenha::DeslocaHistorico()
{
    FUltSenha3 = FUltSenha2;
    FUltMesa3 = FUltMesa2;
    FUltPref3 = FUltPref2;
    FUltSenha2 = FUltSenha1;
    FUltMesa2 = FUltMesa1;
    FUltPref2 = FUltPref1;
    FUltSenha1 = FUltSenha;
    FUltMesa1 = FUltMesa;
    FUltPref1 = FUltPref;
    FUltSenha = FSenha;
    FUltMesa = FMesa;
    FUltPref = FPreferencial;
}

void ThChamaSenha::AtualizaTela(bool p_ComLinha)
{
    TFrmPrincipal& j = *FJanela;
    TSistema& sistema = TSistema::Instancia();
    if (p_ComLinha) {
        j.LblLocal->SetCaption(" " + FLocal);
        j.PnlPreferencial->SetCaption(FPreferencial.toUpper());
    } else {
        j.PnlPreferencial->SetCaption(QString());
    }

    if (++FTempoCursor >= AtualizacoesPorCursor) {
        sistema.MoveCursor(QPoint(j.width(), 5));
        FTempoCursor = 0;
    }
    if (!FSenha.isEmpty() && (j.gv_RepetirSOM || FSenha != FSenhaAnterior)) {
        FSenhaAnterior = FSenha;
        sistema.TocaSom(PastaDoExecutavel() + "senha.wav");
    }
    j.PnlNumeroSenha->SetCaption(FSenha);
    j.PnlNumeroMesa->SetCaption(NumeroMesaExibido(FNumeroMesa));

    j.LblUltSenha1->SetCaption(FUltSenha1);
    j.LblUltMesa1->SetCaption(FUltMesa1);
    j.lblpPreferencial1->SetCaption(FUltPref1);
    const bool mostra2 = FUltSenha2 != FUltSenha1;
    j.LblUltSenha2->SetCaption(mostra2 ? FUltSenha2 : QString());
    j.LblUltMesa2->SetCaption(mostra2 ? FUltMesa2 : QString());
    j.lblpPreferencial2->SetCaption(mostra2 ? FUltPref2 : QString());
    const bool mostra3 = FUltSenha3 != FUltSenha1;
    j.LblUltSenha3->SetCaption(mostra3 ? FUltSenha3 : QString());
    j.LblUltMesa3->SetCaption(mostra3 ? FUltMesa3 : QString());
    j.lblpPreferencial3->SetCaption(mostra3 ? FUltPref3 : QString());
    emit j.TelaAtualizada();
}
