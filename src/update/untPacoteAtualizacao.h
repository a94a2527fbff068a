// Release archives: the ZIP file a release travels in. Reading treats it as
// untrusted input (entries taken by their bare names only, sizes bounded);
// writing serves the publishing tool.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Unix file types as ZIP archives store them in the high half of the
// external attributes.
inline constexpr quint32 ModoArquivo = 0100000;
inline constexpr quint32 ModoPasta = 0040000;
inline constexpr quint32 ModoLink = 0120000;
inline constexpr quint32 ModoDispositivo = 0020000;

struct TEntradaPacote
{
    QString Nome;            // as stored, folders included
    QByteArray Dados;        // the content (a link's target for a link)
    quint32 Modo = ModoArquivo | 0644; // Unix type and permission bits
};

struct TLimitesPacote
{
    qint64 TamanhoTotal = 512LL * 1024 * 1024; // all files unpacked
    qint64 TaxaMaxima = 100;                   // unpacked / packed size of one file...
    qint64 TamanhoLivreDeTaxa = 1024 * 1024;   // ...that unpacks to more than this
};

struct TExtracao
{
    QString Erro;         // why nothing was extracted; empty on success
    QStringList Arquivos; // bare names written into the folder
    bool Ok() const { return Erro.isEmpty(); }
};

// Writes a new archive (deflated entries with their Unix attributes); false
// with p_Erro when it cannot.
bool CriaPacote(const QString& p_Arquivo, const QList<TEntradaPacote>& p_Entradas, QString& p_Erro);

// Checks every entry before writing anything: no absolute path, no "..", only
// plain files and folders, no two files whose names differ only in letter
// case, the size limits. Then creates each file in p_Pasta under its bare
// name (stored folders ignored), readable by this user only; a name already
// taken there (a file, a link) is refused, never followed or replaced. On a
// failure nothing it wrote is left.
TExtracao ExtraiPacote(const QString& p_Arquivo, const QString& p_Pasta, const TLimitesPacote& p_Limites = {});
