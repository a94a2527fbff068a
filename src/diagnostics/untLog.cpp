/*
 * Writes the daily log and holds small shared helpers: text splitting and padding, dates, stream
 * sniffing, the default printer and ending processes. GravaLog is the only part with state. Under
 * TravaLog it builds the line, encodes it as Windows-1252 and appends it through Acrescenta. A
 * failure goes into FalhaLog, is told once on standard error and counted, and the next successful
 * write carries that count first. The printer name comes from a function installed with
 * DefineFonteImpressoraPadrao, which has its own lock.
 */
#include "untLog.h"

#include "platform/IniFile.h"
#include "platform/Sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QCoreApplication>

#include <cstdio>

#include <mutex>

namespace {
// The window thread and the poller both write; one line at a time.
std::mutex TravaLog;

// Lines that could not be written since the log last worked, and why.
struct TFalhaLog
{
    // Lines lost so far; 0 means the log works and nothing is pending.
    int Perdidas = 0;
    // Time of the first lost line, repeated in the recovery line.
    QString Desde;
    // Error text of the first failure; later failures do not overwrite it.
    QString Erro;
};
TFalhaLog FalhaLog;

std::mutex TravaImpressora;
std::function<QString()> FonteImpressora;

void AvisaNaSaidaDeErro(const QString& p_Texto)
{
    const QString programa = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString("tavor");
    std::fprintf(stderr, "%s: %s\n", qPrintable(programa), qPrintable(p_Texto));
    std::fflush(stderr);
}

QByteArray EmAnsi(const QString& p_Texto)
{
    QStringEncoder ansi("windows-1252");
    // When the Qt build has no Windows-1252 codec, the text falls back to Latin-1.
    return ansi.isValid() ? QByteArray(ansi.encode(p_Texto)) : p_Texto.toLatin1();
}

// Appends the bytes and makes sure they left the buffer; empty, or the reason.
QString Acrescenta(const QString& p_Arquivo, const QByteArray& p_Bytes)
{
    QFile log(p_Arquivo);
    if (!log.open(QIODevice::Append))
        return log.errorString();
    // A full disk shows when the buffer is written out, not in write().
    if (log.write(p_Bytes) != p_Bytes.size() || !log.flush())
        return log.errorString();
    log.close();
    // close() writes out whatever is left in the buffer, so its error is checked too. An empty
    // result means every byte reached the file.
    return log.error() == QFileDevice::NoError ? QString() : log.errorString();
}

} // namespace

void GravaLog(const QString& p_Mensagem, const QString& p_Habilitado, bool p_LogServidor)
{
    // Anything other than exactly "S" (including "s" or "S ") writes nothing and leaves the
    // failure count untouched.
    if (p_Habilitado != "S")
        return;
    // One lock covers building the line, writing it and the failure bookkeeping. Lines from the
    // two threads therefore never interleave, and FalhaLog stays consistent.
    std::lock_guard trava(TravaLog);
    const QString pasta = PastaDoExecutavel() + "LOG";
    const QDateTime agora = TSistema::Instancia().Agora();
    const QString hora = agora.time().toString(FormatSettings().LongTimeFormat);
    // The file's day is the short date with its slashes removed, so its layout follows
    // FormatSettings().
    const QString dia = agora.date().toString(FormatSettings().ShortDateFormat).remove('/');
    const QString arquivo = pasta + (p_LogServidor ? "/Log_Srv" : "/Log_") + dia + ".txt";
    QString linha = hora + "  " + p_Mensagem + "\r\n";
    // A shutdown line gets an extra blank line after it, which separates one run from the next in
    // the file.
    if (linha.contains("SISTEMA FINALIZADO"))
        linha += "   \r\n";
    // The pending count travels in the same write as the new line, so it appears only if that
    // write succeeds.
    if (FalhaLog.Perdidas > 0)
        linha.prepend(hora + "  " + QString::number(FalhaLog.Perdidas) + " linha(s) do log não gravada(s) desde "
                      + FalhaLog.Desde + ": " + FalhaLog.Erro + "\r\n");

    // A folder that cannot be created is counted like a failed write, with its own text.
    const QString erro = QDir().mkpath(pasta) ? Acrescenta(arquivo, EmAnsi(linha))
                                              : "a pasta " + pasta + " não pode ser criada";
    if (erro.isEmpty()) {
        if (FalhaLog.Perdidas > 0)
            AvisaNaSaidaDeErro("o log voltou a ser gravado em " + arquivo + "; " + QString::number(FalhaLog.Perdidas)
                               + " linha(s) perdida(s)");
        FalhaLog = TFalhaLog();
        return;
    }
    // Told once per failure; the lines lost meanwhile are counted.
    if (FalhaLog.Perdidas++ == 0) {
        FalhaLog.Desde = hora;
        FalhaLog.Erro = erro;
        AvisaNaSaidaDeErro("não foi possível gravar o log em " + arquivo + ": " + erro
                           + " (o programa continua; as linhas perdidas serão contadas)");
    }
}

int LinhasLogPerdidas()
{
    std::lock_guard trava(TravaLog);
    return FalhaLog.Perdidas;
}

QString PastaDoExecutavel()
{
    return TSistema::Instancia().PastaExecutavel();
}

QString LeIni(const QString& p_Arquivo, const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao)
{
    return TIniFile(p_Arquivo).ReadString(p_Secao, p_Chave, p_Padrao);
}

QString DataAnoMesDia(const QString& p_Separador, const QDate& p_Data)
{
    if (!p_Data.isValid() || p_Data <= QDate(1899, 12, 30))
        return {};
    const QString texto = p_Data.toString("dd/MM/yyyy");
    // Cuts the year, month and day out of the fixed "dd/MM/yyyy" text by position (6, 3 and 0), so
    // the result does not follow locale settings.
    return texto.mid(6, 4) + p_Separador + texto.mid(3, 2) + p_Separador + texto.mid(0, 2);
}

QString RetornaSeparador()
{
    return " |#|@|*|";
}

QStringList SeparaTexto(const QString& p_Texto)
{
    const QString separador = RetornaSeparador();
    QStringList itens;
    // Text without the separator comes back whole as the only item, even when it is blank or
    // empty.
    if (!p_Texto.contains(separador)) {
        itens << p_Texto;
        return itens;
    }
    QString resto = p_Texto;
    // The loop stops once what remains is blank, so blanks after the last separator add nothing.
    // With S as the separator, "a" S S "b" S " " gives "a" and "b".
    while (!resto.trimmed().isEmpty()) {
        QString item;
        const int posicao = resto.indexOf(separador);
        if (posicao >= 0) {
            item = resto.left(posicao);
            resto = resto.mid(posicao + separador.size());
        } else {
            item = resto;
            resto.clear();
        }
        if (!item.trimmed().isEmpty())
            itens << item;
    }
    return itens;
}

bool SomenteNumeros(const QString& p_Texto)
{
    if (p_Texto.isEmpty())
        return false;
    for (QChar c : p_Texto)
        if (c < '0' || c > '9')
            return false;
    return true;
}

QString CompletaZeros(int p_Largura, int p_Decimais, double p_Numero)
{
    // For example, width 8 with 2 decimals and 3.5: arg gives "3.50" after trimming, the dot
    // becomes the decimal separator (say ","), and zeros are prepended up to 8 characters, giving
    // "00003,50".
    QString texto = QString("%1").arg(p_Numero, p_Largura, 'f', p_Decimais).trimmed();
    texto.replace('.', FormatSettings().DecimalSeparator);
    while (texto.size() < p_Largura)
        texto.prepend('0');
    return texto;
}

QString AlinhaDireita(const QString& p_Texto, int p_Largura)
{
    const QString aparado = p_Texto.trimmed();
    // A text too long after trimming is returned untrimmed, exactly as given. For example, " ab "
    // in width 4 gives "  ab".
    if (aparado.size() > p_Largura)
        return p_Texto;
    return aparado.rightJustified(p_Largura, ' ');
}

QDate UltimoDiaMes(bool p_DiasUteis, const QDate& p_Data)
{
    QDate ultimo(p_Data.year(), p_Data.month(), p_Data.daysInMonth());
    if (p_DiasUteis) {
        // Sunday steps back two days and Saturday one, so both land on Friday; holidays are not
        // considered.
        if (ultimo.dayOfWeek() == Qt::Sunday)
            ultimo = ultimo.addDays(-2);
        else if (ultimo.dayOfWeek() == Qt::Saturday)
            ultimo = ultimo.addDays(-1);
    }
    return ultimo;
}

void DefineFonteImpressoraPadrao(std::function<QString()> p_Fonte)
{
    std::lock_guard trava(TravaImpressora);
    FonteImpressora = std::move(p_Fonte);
}

QString ImpressoraPadrao()
{
    // The function is copied under the lock and called outside it. A slow source therefore does
    // not hold the lock, and a source that calls DefineFonteImpressoraPadrao does not deadlock on
    // the non-recursive mutex.
    std::function<QString()> fonte;
    {
        std::lock_guard trava(TravaImpressora);
        fonte = FonteImpressora;
    }
    try {
        // With no source installed the name is empty, the same as having no printer.
        return fonte ? fonte() : QString();
    } catch (const std::exception& e) {
        return "Erro ao carregar impressoras do Windows.\r\nVerifique se há impressoras instaladas e/ou\r\n"
               "se existe uma impressora como padrão.\r\n"
               + QString::fromLocal8Bit(e.what());
    }
}

namespace {

QByteArray Inicio(QIODevice& p_Stream, bool p_DoComeco)
{
    // Only the JPEG test rewinds first; the bitmap test reads from wherever the stream stands.
    if (p_DoComeco)
        p_Stream.seek(0);
    const QByteArray bytes = p_Stream.read(14);
    // Both tests always leave the stream at position 0, whatever they read.
    p_Stream.seek(0);
    return bytes;
}

} // namespace

bool StreamEhJPEG(QIODevice& p_Stream)
{
    if (p_Stream.size() == 0)
        return false;
    return Inicio(p_Stream, true).startsWith("\xFF\xD8");
}

bool StreamEhBitmap(QIODevice& p_Stream)
{
    return Inicio(p_Stream, false).startsWith("BM");
}

namespace {

// The path a process was started from, given what /proc/N/exe reads now.
QString CaminhoDeOrigem(const QString& p_Executavel)
{
    // What the kernel appends to a running program's path once its file is gone.
    static const QString Apagado = " (deleted)";
    // A running program's file may have been removed, so the suffix is dropped before comparing.
    return p_Executavel.endsWith(Apagado) ? p_Executavel.chopped(Apagado.size()) : p_Executavel;
}

} // namespace

void FinalizaProcesso(const QString& p_Executavel)
{
    const QString nome = p_Executavel.trimmed();
    if (nome.isEmpty())
        return;
    TSistema& sistema = TSistema::Instancia();
    // A slash in the name switches matching from the file name to the whole path.
    const bool comPasta = nome.contains('/');
    const auto corresponde = [&](const QString& p_Caminho) {
        const QString caminho = CaminhoDeOrigem(p_Caminho);
        const QString comparado = comPasta ? caminho : QFileInfo(caminho).fileName();
        return comparado.compare(nome, Qt::CaseInsensitive) == 0;
    };
    // This process is known by its id, not by what its file's path reads now
    // (a package upgrade renames a new file over a running program).
    const qint64 id = sistema.IdProcesso();
    // This process matches either by its current path or, inside the loop, by its id, so it is
    // found even after its file was replaced.
    bool proprio = corresponde(sistema.CaminhoExecutavel());
    for (const auto& [outro, executavel] : sistema.Processos()) {
        if (!corresponde(executavel))
            continue;
        // Every other matching process is terminated inside the loop. This one ends only after the
        // loop, so all the others are handled first.
        if (outro == id)
            proprio = true;
        else
            sistema.TerminaProcesso(outro);
    }
    // If this process does not match, it keeps running after the others end.
    if (proprio)
        sistema.EncerraProcesso(0);
}

