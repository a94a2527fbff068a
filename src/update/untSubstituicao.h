// The replacement of the running executable by a new release, done by a
// script once this process has ended: the old program is kept as .OLD, the
// new one moved in from its private folder with the old one's permissions and
// started, and the old one put back when the new one fails before it has
// shown its first screen.
#pragma once

#include <QString>
#include <QStringList>

// The names one update uses, worked out from the running executable's path.
// The file system tells letter cases apart: names on disk keep theirs, and
// upper case is used only for new names and for the database, which stores
// program names in upper case.
struct TNomesAtualizacao
{
    QString Pasta;          // the program's folder, ending in "/"
    QString Executavel;     // the program's file name as on disk
    QString NomeRegistrado; // Executavel in upper case (UC_MODULOS.NOMEEXECUTAVEL)
    QString PastaTemp;      // Pasta + "TEMP/"
    QString ArquivoZip;     // Executavel with the extension ".ZIP"
    QString Antigo;         // NomeRegistrado with the extension ".OLD"
    QString MarcaReversao;  // NomeRegistrado with ".REVERTIDA", in PastaTemp
    QString MarcaRecusa;    // NomeRegistrado with ".RECUSADA", in PastaTemp

    static TNomesAtualizacao De(const QString& p_CaminhoExecutavel);
};

// The file name with its extension (from the last dot) replaced by p_Extensao.
QString TrocaExtensao(const QString& p_Nome, const QString& p_Extensao);

struct TSubstituicao
{
    TNomesAtualizacao Nomes;
    qint64 IdProcesso = 0;  // the copy that must end before anything moves
    QString PastaLiberacao; // the release's private folder (in Nomes.PastaTemp), removed at the end
    QString Novo;           // the new executable's name in PastaLiberacao
    QString VersaoNova;     // written into the reversal and refusal marks
    int Permissoes = 0755;  // given to the new executable
    int VigiaSegundos = 30; // how long the script waits for the new program's first screen
    QString Trava;          // the lock file that keeps two scripts from moving the same files
    QString TravaExibicao;  // the display's single-instance lock (NomeTravaExibicao): the script
                            // removes itself once the old program it starts again holds it
};

// The variable that names, for a new program started by the script, the file
// it creates once it has shown its first screen.
inline constexpr char VariavelConfirmacao[] = "TAVOR_CONFIRMA_ATUALIZACAO";
// That file, in the release's private folder.
QString ArquivoConfirmacao(const TSubstituicao& p_Substituicao);

// The script's lines; p_Script is its own path (removed at its end).
QStringList LinhasScriptSubstituicao(const TSubstituicao& p_Substituicao, const QString& p_Script);
// Writes the script into the private folder (Trava and TravaExibicao, when
// empty, are the lock files there); returns its path. Throws Exception.
QString GravaScriptSubstituicao(TSubstituicao p_Substituicao);
// Starts the written script. Throws Exception when it cannot (nothing has
// been moved then; the script is removed).
void IniciaSubstituicao(const QString& p_Script, const TSubstituicao& p_Substituicao);
// How long the script waits for the new program's first screen: 30 s, or the
// seconds in TAVOR_VIGIA_ATUALIZACAO_S (tests).
int VigiaAtualizacaoSegundos();
