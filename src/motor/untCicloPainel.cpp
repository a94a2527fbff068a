#include "untCicloPainel.h"

#include "untExibicaoSenhas.h"
#include "data/untFirebird.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "diagnostics/untFalhaBanco.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "platform/SinaisEncerramento.h"
#include "platform/Sistema.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

const QTime TCicloPainel::InicioReinicio(23, 59, 56);
const QTime TCicloPainel::FimReinicio(23, 59, 59);
const QString TCicloPainel::ComandoDesligar = "sleep 10; systemctl poweroff";

namespace {

// How often the clocks are looked at while something waits on them.
constexpr int IntervaloVigiaMs = 250;

QString Mensagem(const std::exception& p_E)
{
    if (const auto* erro = dynamic_cast<const Exception*>(&p_E))
        return erro->Message();
    return QString::fromLocal8Bit(p_E.what());
}

void Registra(const QString& p_Texto)
{
    try {
        GravaLog(p_Texto, "S");
    } catch (const std::exception&) {
        // An unwritable log never keeps the display from going on.
    }
}

void Avisa(const QString& p_Texto, const QString& p_Detalhes = QString())
{
    ExibeMensagem(0, p_Texto, TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs,
                  QStringList(), TBotaoPadrao::Primeiro, true, QString(), p_Detalhes);
}

TEstadoPainel SinalDoEstado(TEstadoCiclo p_Estado)
{
    switch (p_Estado) {
    case TEstadoCiclo::Iniciando: // the row is first written once connected, just before the calls
    case TEstadoCiclo::Exibindo:
        return TEstadoPainel::Exibindo;
    case TEstadoCiclo::SemConexao:
        return TEstadoPainel::Reconectando;
    case TEstadoCiclo::Atualizando:
        return TEstadoPainel::Atualizando;
    case TEstadoCiclo::EncerrandoDia:
    case TEstadoCiclo::Parando:
        break;
    }
    return TEstadoPainel::Encerrando;
}

} // namespace

QString NomeEstadoCiclo(TEstadoCiclo p_Estado)
{
    switch (p_Estado) {
    case TEstadoCiclo::Iniciando:
        return "Iniciando";
    case TEstadoCiclo::Exibindo:
        return "Exibindo";
    case TEstadoCiclo::SemConexao:
        return "SemConexao";
    case TEstadoCiclo::Atualizando:
        return "Atualizando";
    case TEstadoCiclo::EncerrandoDia:
        return "EncerrandoDia";
    case TEstadoCiclo::Parando:
        break;
    }
    return "Parando";
}

TCicloPainel::TCicloPainel(TExibicaoSenhas& p_Exibicao, TAcoes p_Acoes, QObject* p_Dono)
    : QObject(p_Dono), FExibicao(p_Exibicao), FAcoes(std::move(p_Acoes))
{
    if (!FAcoes.IniciaReinicio)
        FAcoes.IniciaReinicio = [] { return TErros_E_Excecoes::IniciaReinicio(); };
    if (!FAcoes.Finaliza)
        FAcoes.Finaliza = [](const QString& p_Programa) { FinalizaProcesso(p_Programa); };
    if (!FAcoes.IniciaDesligamento)
        FAcoes.IniciaDesligamento = [] {
            return TSistema::Instancia().IniciaDestacado("/bin/sh", {"-c", ComandoDesligar}, "/");
        };
    if (!FAcoes.Sai)
        FAcoes.Sai = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    FVigia = new QTimer(this);
    FVigia->setInterval(IntervaloVigiaMs);
    connect(FVigia, &QTimer::timeout, this, &TCicloPainel::Verifica);
}

TCicloPainel::~TCicloPainel() = default;

void TCicloPainel::MudaEstado(TEstadoCiclo p_Estado)
{
    if (p_Estado != TEstadoCiclo::SemConexao)
        FProximaTentativa.reset();
    const bool mudou = FEstado != p_Estado;
    FEstado = p_Estado;
    MudaSinal(SinalDoEstado(p_Estado));
    if (mudou)
        emit EstadoMudou(p_Estado);
    if (p_Estado == TEstadoCiclo::Exibindo && !std::exchange(FJaExibiu, true))
        emit PrimeiraExibicao();
}

void TCicloPainel::MudaSinal(TEstadoPainel p_Estado)
{
    if (std::exchange(FEstadoSinal, p_Estado) != p_Estado)
        emit EstadoSinalMudou(p_Estado);
}

void TCicloPainel::Vigia(bool p_Ativa)
{
    if (p_Ativa && !FVigia->isActive())
        FVigia->start();
    else if (!p_Ativa && !FFimEspera && !FFimDoDia)
        FVigia->stop();
}

QString TCicloPainel::LinhaDeEstado() const
{
    switch (FEstado) {
    case TEstadoCiclo::Iniciando:
        // A copy that follows failed ones still has no connection while it tries.
        return FEsperaInicial.count() > 0 ? QString("Sem conexão com o servidor. Tentando conectar…")
                                          : QString("Iniciando…");
    case TEstadoCiclo::SemConexao:
        if (FProximaTentativa)
            return "Sem conexão com o servidor. Nova tentativa às "
                   + FProximaTentativa->time().toString("HH:mm:ss") + ".";
        return "Sem conexão com o servidor. Reconectando…";
    case TEstadoCiclo::Atualizando:
        return FVersaoNova.isEmpty() ? QString("Atualizando…") : "Atualizando para a versão " + FVersaoNova + "…";
    case TEstadoCiclo::Exibindo:
    case TEstadoCiclo::EncerrandoDia:
    case TEstadoCiclo::Parando:
        break;
    }
    return QString();
}

void TCicloPainel::DefineEsperaInicial(std::chrono::milliseconds p_Espera)
{
    FEsperaInicial = std::max(p_Espera, std::chrono::milliseconds(0));
}

void TCicloPainel::Inicia()
{
    if (std::exchange(FIniciado, true))
        return;
    if (FEsperaInicial.count() <= 0) {
        TentaPartida();
        return;
    }
    // A copy after failed ones: the screen says when it tries again.
    TSistema& sistema = TSistema::Instancia();
    FFimEspera = sistema.Monotonico() + FEsperaInicial.count();
    FProximaTentativa = sistema.Agora().addMSecs(FEsperaInicial.count());
    MudaEstado(TEstadoCiclo::SemConexao);
    Vigia(true);
}

void TCicloPainel::Verifica()
{
    TSistema& sistema = TSistema::Instancia();
    if (FFimEspera && sistema.Monotonico() >= *FFimEspera) {
        FFimEspera.reset();
        Vigia(false);
        if (FEstado == TEstadoCiclo::SemConexao)
            TentaPartida();
    }
    if (FFimDoDia && sistema.Agora() >= FFimDoDia->Proxima) {
        if (FFimDoDia->Iniciada)
            FalhaNoFimDoDia("o programa continuou em execução");
        else
            EncerraODia(FFimDoDia->Como);
    }
}

void TCicloPainel::TentaPartida()
{
    MudaEstado(TEstadoCiclo::Iniciando);
    if (FAcoes.LePartida)
        FAcoes.LePartida();
}

void TCicloPainel::NovaVersao(const QString& p_Versao)
{
    FVersaoNova = p_Versao;
    if (FEstado == TEstadoCiclo::Atualizando)
        emit EstadoMudou(FEstado); // the line shows the new version
    else
        MudaEstado(TEstadoCiclo::Atualizando);
}

void TCicloPainel::AtualizacaoTerminada(bool p_Iniciada)
{
    if (!p_Iniciada) {
        MudaEstado(TEstadoCiclo::Iniciando);
        return;
    }
    // The update's script replaces the program once this copy has ended.
    MudaEstado(TEstadoCiclo::Parando);
    MudaSinal(TEstadoPainel::Atualizando);
    FAcoes.Sai();
}

void TCicloPainel::PartidaConcluida()
{
    if (FEstado != TEstadoCiclo::Iniciando)
        return;
    // The state first: the first activation's work starts the poller, which
    // runs only while calls are shown.
    MudaEstado(TEstadoCiclo::Exibindo);
    if (FAcoes.ComecaExibicao)
        FAcoes.ComecaExibicao();
}

void TCicloPainel::FalhaNaPartida(const std::exception_ptr& p_Erro)
{
    try {
        std::rethrow_exception(p_Erro);
    } catch (const ESemArquivoConexao&) {
        // Told already; nothing can connect without it.
        MudaEstado(TEstadoCiclo::Parando);
        TSistema::Instancia().EncerraProcesso(SaidaFalhaPartida);
    } catch (const EPartidaJaAvisada& e) {
        PartidaFalhou(e.Message(), false);
    } catch (const EAbort&) {
        // Unreadable office parameters (told already): a failure code, for
        // the session to start the display again.
        MudaEstado(TEstadoCiclo::Parando);
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(SaidaFalhaPartida); }, Qt::QueuedConnection);
    } catch (const std::exception& e) {
        // The public reads the reason in Portuguese; the server's words go to the log and the details.
        const TFalhaDescrita falha = DescreveFalha(e);
        PartidaFalhou(TextoFalhaParaLog(e), true, falha.Tela, falha.Detalhes);
    }
}

void TCicloPainel::PartidaFalhou(const QString& p_Motivo, bool p_Avisa, const QString& p_Tela,
                                 const QString& p_Detalhes)
{
    MudaEstado(TEstadoCiclo::SemConexao);
    Registra("Falha ao iniciar a exibição das senhas: " + p_Motivo);
    if (p_Avisa)
        Avisa("Não foi possível iniciar a exibição das senhas:\r\n" + (p_Tela.isEmpty() ? p_Motivo : p_Tela)
                  + "\r\n\r\nO sistema será reiniciado.",
              p_Detalhes);
    if (SinaisEncerramento::Recebido())
        return;
    QString programa;
    try {
        programa = FAcoes.IniciaReinicio();
    } catch (const Exception& e) {
        // No new copy can be started: end with a failure, for the session to start one.
        qWarning().noquote() << "Reinício não realizado:" << e.Message();
        TSistema::Instancia().EncerraProcesso(SaidaFalhaPartida);
    }
    FAcoes.Finaliza(programa);
}

void TCicloPainel::ConexaoPerdida()
{
    if (FEstado == TEstadoCiclo::Iniciando || FEstado == TEstadoCiclo::Exibindo)
        MudaEstado(TEstadoCiclo::SemConexao);
}

void TCicloPainel::PollerFalhou()
{
    if (FEstado == TEstadoCiclo::Exibindo)
        MudaSinal(TEstadoPainel::Reconectando);
}

void TCicloPainel::PassoExibido(bool p_ComChamada)
{
    // A call read from the database after a lost connection whose restart did
    // not come (no script could be started): the connection is back, and so is
    // the board. A step without a call proves nothing: each poller's cycle
    // starts with a blank one, before its query.
    if (p_ComChamada && FEstado == TEstadoCiclo::SemConexao && FJaExibiu)
        MudaEstado(TEstadoCiclo::Exibindo);
    // Showing calls again after a failed poller or a day's end that did not happen.
    if (FEstado == TEstadoCiclo::Exibindo)
        MudaSinal(TEstadoPainel::Exibindo);
}

std::optional<TFimDoDia> TCicloPainel::FimDoDiaDevido(const QDateTime& p_Agora) const
{
    if (FFimDoDia || FEstado == TEstadoCiclo::Parando || FEstado == TEstadoCiclo::EncerrandoDia)
        return std::nullopt;
    const QTime hora = p_Agora.time();
    if (FHorarioDesligar && hora >= *FHorarioDesligar)
        return TFimDoDia::Desligamento;
    if (hora >= InicioReinicio && hora < FimReinicio)
        return TFimDoDia::Reinicio;
    return std::nullopt;
}

void TCicloPainel::EncerraODia(TFimDoDia p_Como)
{
    const QDateTime agora = TSistema::Instancia().Agora();
    FFimDoDia = TTentativaFimDoDia{p_Como, agora.addSecs(IntervaloFimIniciado.count()), false};
    MudaEstado(TEstadoCiclo::EncerrandoDia);
    if (FAcoes.ParaRelogio)
        FAcoes.ParaRelogio();
    // The engine stops its poller and closes the query itself, never in the
    // middle of one of its steps.
    FExibicao.Para();
    Vigia(true);
    QString programa; // to end once its restart is under way
    try {
        if (p_Como == TFimDoDia::Desligamento) {
            if (!FAcoes.IniciaDesligamento())
                throw Exception("O comando de desligamento não foi iniciado: " + ComandoDesligar);
        } else {
            programa = FAcoes.IniciaReinicio();
        }
        FFimDoDia->Iniciada = true;
    } catch (const std::exception& e) {
        FalhaNoFimDoDia(Mensagem(e));
        return;
    }
    // Ending this process is not a step that can fail: it stays out of the
    // failures caught above.
    if (p_Como == TFimDoDia::Reinicio)
        FAcoes.Finaliza(programa);
}

void TCicloPainel::FalhaNoFimDoDia(const QString& p_Motivo)
{
    const QString acao = FFimDoDia->Como == TFimDoDia::Reinicio ? "reinício" : "desligamento";
    FFimDoDia->Iniciada = false;
    FFimDoDia->Proxima = TSistema::Instancia().Agora().addSecs(IntervaloFimDoDia.count());
    const QString texto = "Falha no " + acao + " do fim do dia: " + p_Motivo + "\r\nNova tentativa em 1 minuto.";
    Registra(texto);
    // Meanwhile the waiting room sees calls and the clock.
    MudaEstado(TEstadoCiclo::Exibindo);
    FExibicao.Retoma();
    if (FAcoes.RetomaRelogio)
        FAcoes.RetomaRelogio();
    Avisa(texto);
}

bool TCicloPainel::ProgramaSubstituido(const QString& p_Versao)
{
    Registra("Programa substituído por nova versão: reiniciando (" + p_Versao + ")");
    // The version's own number, from the program's answer to --version.
    NovaVersao(p_Versao.section(' ', -1));
    QString programa;
    try {
        programa = FAcoes.IniciaReinicio();
    } catch (const std::exception& e) {
        Registra("Reinício para a nova versão não iniciado: " + Mensagem(e) + "; nova tentativa em 1 minuto");
        MudaEstado(TEstadoCiclo::Exibindo);
        return false;
    }
    FAcoes.Finaliza(programa);
    return true;
}

bool TCicloPainel::Ocupado() const
{
    // A day's end or a failure's restart under way starts the new file anyway.
    return FEstado != TEstadoCiclo::Exibindo || FFimDoDia || TErros_E_Excecoes::TratamentoEmCurso();
}

void TCicloPainel::ParaExibicao()
{
    MudaSinal(TEstadoPainel::Encerrando);
    FExibicao.Para();
}

void TCicloPainel::Para()
{
    FFimEspera.reset();
    FVigia->stop();
    MudaEstado(TEstadoCiclo::Parando);
    FExibicao.Para();
}
