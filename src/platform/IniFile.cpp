/*
 * Nothing is cached between calls. Each read re-reads and re-parses the whole file, and each write
 * reads it, edits the list of lines in memory through AplicaValor and replaces the file in one
 * step. Lines are kept as text, so comments and lines it does not understand survive a write
 * unchanged.
 */
#include "IniFile.h"

#include "SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Recognises "[name]" after trimming and gives the text between the brackets, trimmed; anything
// after the first ']' is ignored, so "[ Geral ] ; x" names "Geral".
bool EhSecao(const QString& p_Linha, QString* p_Nome = nullptr)
{
    const QString linha = p_Linha.trimmed();
    if (!linha.startsWith('['))
        return false;
    const int fim = linha.indexOf(']');
    if (fim < 0)
        return false;
    if (p_Nome)
        *p_Nome = linha.mid(1, fim - 1).trimmed();
    return true;
}

// Splits "key=value"; false for comments, blank lines and lines without "=".
bool EhChave(const QString& p_Linha, QString& p_Chave, QString& p_Valor)
{
    const QString linha = p_Linha.trimmed();
    if (linha.isEmpty() || linha.startsWith(';'))
        return false;
    const int igual = linha.indexOf('=');
    // igual <= 0 also rejects "=value", whose key would be empty.
    if (igual <= 0)
        return false;
    p_Chave = linha.left(igual).trimmed();
    p_Valor = linha.mid(igual + 1).trimmed();
    // The profile routines drop one pair of surrounding quotes.
    if (p_Valor.size() >= 2
        && ((p_Valor.startsWith('"') && p_Valor.endsWith('"'))
            || (p_Valor.startsWith('\'') && p_Valor.endsWith('\''))))
        p_Valor = p_Valor.mid(1, p_Valor.size() - 2);
    return true;
}

bool Iguais(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value stays on its line: a line break in it would end the key and could
// start a section of its own.
QString UmaLinha(QString p_Valor)
{
    p_Valor.replace("\r\n", " ");
    p_Valor.replace('\r', ' ');
    p_Valor.replace('\n', ' ');
    return p_Valor;
}

} // namespace

// A leading UTF-8 byte-order mark is dropped first. Stateless decoding flags any invalid sequence,
// so a file holding a single lone byte such as 0xE9 is decoded as Windows-1252 as a whole. Latin-1
// is the last resort when that codec is unavailable.
QString LeTextoArquivo(const QByteArray& p_Bytes)
{
    QByteArray bytes = p_Bytes;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi.decode(bytes);
    return QString::fromLatin1(bytes);
}

TIniFile::TIniFile(const QString& p_Arquivo) : FArquivo(p_Arquivo) {}

QStringList TIniFile::LeLinhas() const
{
    QFile arquivo(FArquivo);
    // A missing or unreadable file reads as no lines: every lookup then gives its default, and a
    // write creates the file.
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    QString texto = LeTextoArquivo(arquivo.readAll());
    // Every line-end style becomes '\n' before splitting. The empty piece after a final line break
    // is dropped: "a\r\n" gives ["a"] and is written back as "a\r\n", so a rewrite never grows a
    // blank line.
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    QStringList linhas = texto.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

void TIniFile::GravaLinhas(const QStringList& p_Linhas) const
{
    const QFileInfo info(FArquivo);
    // Checked before QSaveFile so the message says why. A file without the owner-write bit is
    // refused even when the process could write it anyway.
    if (info.isDir())
        throw Exception("Não foi possível gravar o arquivo " + FArquivo + ": é uma pasta");
    if (info.exists() && !info.permissions().testFlag(QFileDevice::WriteOwner))
        throw Exception("Não foi possível gravar o arquivo " + FArquivo + ": o arquivo é somente leitura");
    // Written beside it and renamed over it: never half-written.
    QSaveFile arquivo(FArquivo);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw Exception("Não foi possível gravar o arquivo " + FArquivo + ": " + arquivo.errorString());
    arquivo.write((p_Linhas.join("\r\n") + "\r\n").toUtf8());
    if (!arquivo.commit())
        throw Exception("Não foi possível gravar o arquivo " + FArquivo + ": " + arquivo.errorString());
}

QString TIniFile::ReadString(const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao) const
{
    bool naSecao = false;
    // Every section header resets naSecao, so keys are searched in each section with that name,
    // and the first matching key in file order wins.
    for (const QString& linha : LeLinhas()) {
        QString nome, chave, valor;
        if (EhSecao(linha, &nome)) {
            naSecao = Iguais(nome, p_Secao);
            continue;
        }
        if (naSecao && EhChave(linha, chave, valor) && Iguais(chave, p_Chave))
            return valor;
    }
    return p_Padrao;
}

int TIniFile::ReadInteger(const QString& p_Secao, const QString& p_Chave, int p_Padrao) const
{
    int valor = p_Padrao;
    // A missing key reads as empty text; whatever TryStrToInt does not accept gives p_Padrao.
    return TryStrToInt(ReadString(p_Secao, p_Chave, QString()), valor) ? valor : p_Padrao;
}

bool TIniFile::SectionExists(const QString& p_Secao) const
{
    for (const QString& linha : LeLinhas()) {
        QString nome;
        if (EhSecao(linha, &nome) && Iguais(nome, p_Secao))
            return true;
    }
    return false;
}

void TIniFile::WriteString(const QString& p_Secao, const QString& p_Chave, const QString& p_Valor)
{
    WriteStrings(p_Secao, {{p_Chave, p_Valor}});
}

void TIniFile::WriteStrings(const QString& p_Secao, const QList<std::pair<QString, QString>>& p_Valores)
{
    QStringList linhas = LeLinhas();
    // Values are applied in order to the same lines in memory, so a later key finds a section an
    // earlier one created. The file is written once, at the end.
    for (const auto& [chave, valor] : p_Valores)
        AplicaValor(linhas, p_Secao, chave, UmaLinha(valor));
    GravaLinhas(linhas);
}

void TIniFile::AplicaValor(QStringList& p_Linhas, const QString& p_Secao, const QString& p_Chave,
                           const QString& p_Valor)
{
    const QString nova = p_Chave + '=' + p_Valor;
    int fimSecao = -1; // where a missing key of the section goes
    bool naSecao = false;
    for (int i = 0; i < p_Linhas.size(); ++i) {
        QString nome, chave, valor;
        // Only the first section with that name is edited; the next header after it ends the
        // search.
        if (EhSecao(p_Linhas[i], &nome)) {
            if (naSecao)
                break;
            naSecao = Iguais(nome, p_Secao);
            if (naSecao)
                fimSecao = i + 1;
            continue;
        }
        if (!naSecao)
            continue;
        if (EhChave(p_Linhas[i], chave, valor) && Iguais(chave, p_Chave)) {
            p_Linhas[i] = chave + '=' + p_Valor; // the key keeps its spelling
            return;
        }
        // fimSecao follows the last non-blank line of the section, so a new key goes after its
        // last entry and before the blank lines that separate sections. For example, with lines
        // "[A]", "x=1", "", "[B]", a new key of A is inserted at index 2.
        if (!p_Linhas[i].trimmed().isEmpty())
            fimSecao = i + 1;
    }
    // The section does not exist yet: it is appended at the end, after one blank line unless the
    // file already ends with one.
    if (fimSecao < 0) {
        if (!p_Linhas.isEmpty() && !p_Linhas.last().trimmed().isEmpty())
            p_Linhas << QString();
        p_Linhas << '[' + p_Secao + ']' << nova;
    } else {
        p_Linhas.insert(fimSecao, nova);
    }
}
