#include "ThChamaSenha.h"

#include "platform/Sistema.h"
#include "platform/SysUtils.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> PollersAtivos{0};
constexpr int AtualizacoesPorCursor = 10;

// The desk number shown: the trimmed value cut to two characters.
QString NumeroMesaExibido(const QString& p_NumeroMesa)
{
    return p_NumeroMesa.trimmed().left(2).trimmed();
}

} // namespace

QString ThChamaSenha::TLinha::Chave() const
{
    // The desk is part of the call: a ticket called again at another desk is a new call.
    return Sigla + '\x1f' + Numero + '\x1f' + Local + '\x1f' + NumeroMesa;
}

ThChamaSenha::ThChamaSenha(std::unique_ptr<TClientDataSet> p_Consulta, const TConfiguracaoPoller& p_Configuracao)
    : FConfiguracao(p_Configuracao), FConsulta(std::move(p_Consulta)), FConhecidas(p_Configuracao.ChamadasConhecidas)
{
    qRegisterMetaType<TPassoExibicao>();
    gv_ReiniciarSistema = true;
}

ThChamaSenha::~ThChamaSenha()
{
    Para();
    wait();
}

void ThChamaSenha::DefineAvisosAtivos(std::function<bool()> p_AvisosAtivos)
{
    FAvisosAtivos = std::move(p_AvisosAtivos);
}

void ThChamaSenha::Para()
{
    FEspera.Para();
}

void ThChamaSenha::Desperta()
{
    FEspera.Desperta();
}

std::unique_ptr<TClientDataSet> ThChamaSenha::DevolveConsulta()
{
    wait();
    return std::move(FConsulta);
}

std::optional<QSet<QString>> ThChamaSenha::ChamadasConhecidas()
{
    wait();
    return FConhecidas;
}

int ThChamaSenha::Ativos()
{
    return PollersAtivos;
}

void ThChamaSenha::run()
{
    ++PollersAtivos;
    const auto aoSair = qScopeGuard([] { --PollersAtivos; });
    FSenhaAnterior.clear();
    FTempoCursor = 0;
    try {
        while (!FEspera.Parada())
            Ciclo();
    } catch (const std::exception& e) {
        // A stopped poller's failure is the stop's doing (a cancelled statement).
        if (!FEspera.Parada())
            emit Falhou(QString::fromStdString(e.what()));
    }
    FConsulta->Close();
}

int ThChamaSenha::EsperaDoCiclo() const
{
    return FUltimaVazia && FAvisosAtivos && FAvisosAtivos() ? EsperaCicloOciosoMs : EsperaCicloMs;
}

void ThChamaSenha::Ciclo()
{
    FSenha.clear();
    FMesa.clear();
    FPreferencial.clear();
    FNumeroMesa.clear();
    EmitePasso(false);

    FConsulta->Close();
    const TFimEspera fim = FEspera.Espera(EsperaDoCiclo());
    if (fim == TFimEspera::Parada)
        return;
    std::vector<TLinha> linhas;
    std::vector<bool> novas;
    Consulta(linhas, novas);
    FFila.clear();
    // Woken by a call: what is new goes first. Otherwise the query's order.
    const bool novasPrimeiro = fim == TFimEspera::Despertada;
    for (size_t i = 0; i < linhas.size(); ++i)
        if (!novasPrimeiro || novas[i])
            FFila.push_back({linhas[i], novas[i]});
    if (novasPrimeiro)
        for (size_t i = 0; i < linhas.size(); ++i)
            if (!novas[i])
                FFila.push_back({linhas[i], false});
    MostraFila();
}

bool ThChamaSenha::Consulta(std::vector<TLinha>& p_Linhas, std::vector<bool>& p_Novas)
{
    FConsulta->Close();
    try {
        FConsulta->Open();
    } catch (const Exception& e) {
        // Reported (a lost connection restarts the program); the cycle goes on
        // with no rows and the query is tried again next second. A stop
        // cancels the statement: that is no failure.
        if (!FEspera.Parada())
            FExcecoes.ManipulaExcecoes(nullptr, e);
        FUltimaVazia = false;
        return false;
    }
    QSet<QString> chaves;
    for (; !FConsulta->Eof(); FConsulta->Next()) {
        TLinha linha;
        linha.Sigla = FConsulta->FieldByName("SIGLA_SENHA").AsString();
        linha.Numero = FConsulta->FieldByName("NUMERO_SENHA").AsString();
        // PREFERENCIAL 0 is preferential; a missing value counts as a normal ticket.
        const TField preferencial = FConsulta->FieldByName("PREFERENCIAL");
        linha.Preferencial = !preferencial.IsNull() && preferencial.AsInteger() == 0;
        linha.Local = FConsulta->FieldByName("LOCAL_ATEND").AsString().trimmed();
        linha.NumeroMesa = FConsulta->FieldByName("NUMERO_MESA").AsString().trimmed();
        const QString chave = linha.Chave();
        p_Novas.push_back(FConhecidas && !FConhecidas->contains(chave));
        chaves.insert(chave);
        p_Linhas.push_back(std::move(linha));
    }
    FConhecidas = chaves;
    FUltimaVazia = p_Linhas.empty();
    return true;
}

void ThChamaSenha::MostraFila()
{
    while (!FFila.empty() && !FEspera.Parada()) {
        const TVez vez = FFila.front();
        FFila.pop_front();
        MostraLinha(vez);
        if (!Pausa())
            return;
    }
}

bool ThChamaSenha::Pausa()
{
    TSistema& sistema = TSistema::Instancia();
    const qint64 fimDaPausa = sistema.Monotonico() + std::max(FConfiguracao.PausaPorSenhaMs, PausaMinimaMs);
    for (;;) {
        const TFimEspera fim = FEspera.Espera(int(std::max<qint64>(0, fimDaPausa - sistema.Monotonico())));
        if (fim == TFimEspera::Parada)
            return false;
        if (fim == TFimEspera::TempoEsgotado || ProcuraNovas() || sistema.Monotonico() >= fimDaPausa)
            return true;
        // Nothing new: the ticket on screen keeps the rest of its pause.
    }
}

bool ThChamaSenha::ProcuraNovas()
{
    std::vector<TLinha> linhas;
    std::vector<bool> novas;
    if (!Consulta(linhas, novas))
        return false;
    QHash<QString, TLinha> atuais;
    for (const TLinha& linha : linhas)
        atuais.insert(linha.Chave(), linha);
    // Calls not shown yet keep their order, then the calls just made, then
    // the rest of the rotation; what is no longer called drops out.
    std::deque<TVez> fila;
    for (const TVez& vez : FFila)
        if (vez.Nova && atuais.contains(vez.Linha.Chave()))
            fila.push_back({atuais.value(vez.Linha.Chave()), true});
    for (size_t i = 0; i < linhas.size(); ++i)
        if (novas[i])
            fila.push_back({linhas[i], true});
    for (const TVez& vez : FFila)
        if (!vez.Nova && atuais.contains(vez.Linha.Chave()))
            fila.push_back({atuais.value(vez.Linha.Chave()), false});
    FFila = std::move(fila);
    return std::find(novas.begin(), novas.end(), true) != novas.end();
}

void ThChamaSenha::MostraLinha(const TVez& p_Vez)
{
    const TLinha& linha = p_Vez.Linha;
    FSenha = linha.Sigla + "-" + linha.Numero;
    FPreferencial = linha.Preferencial ? "Preferencial" : "";
    FLocal = linha.Local;
    FNumeroMesa = linha.NumeroMesa;
    FMesa = FLocal + " " + FNumeroMesa;
    DeslocaHistorico();
    std::optional<TChamadaFalada> nova;
    if (p_Vez.Nova)
        nova = TChamadaFalada{linha.Sigla, linha.Numero, linha.Local, linha.NumeroMesa};
    EmitePasso(true, nova);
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

void ThChamaSenha::EmitePasso(bool p_ComLinha, std::optional<TChamadaFalada> p_Nova)
{
    TPassoExibicao passo;
    if (p_ComLinha)
        passo.Local = " " + FLocal;
    passo.Preferencial = p_ComLinha ? FPreferencial.toUpper() : QString();
    if (++FTempoCursor >= AtualizacoesPorCursor) {
        passo.MoveCursor = true;
        FTempoCursor = 0;
    }
    // A new call always chimes, even when the same ticket was on screen (called
    // again at another desk).
    if (!FSenha.isEmpty() && (FConfiguracao.RepetirSom || FSenha != FSenhaAnterior || p_Nova)) {
        FSenhaAnterior = FSenha;
        passo.TocaSom = true;
    }
    passo.Senha = FSenha;
    passo.NumeroMesa = NumeroMesaExibido(FNumeroMesa);
    // Rows 2 and 3 stay blank while they repeat row 1.
    passo.Historico[0] = {FUltSenha1, FUltMesa1, FUltPref1};
    if (FUltSenha2 != FUltSenha1)
        passo.Historico[1] = {FUltSenha2, FUltMesa2, FUltPref2};
    if (FUltSenha3 != FUltSenha1)
        passo.Historico[2] = {FUltSenha3, FUltMesa3, FUltPref3};
    passo.NovaChamada = std::move(p_Nova);
    emit Passo(passo);
}
