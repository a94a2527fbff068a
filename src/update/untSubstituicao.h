// The replacement of the running executable by a new release, done by a
// script once this process has ended: the old program is kept as .OLD, the
// new one moved in with the old one's permissions and started, and the old
// one put back when the new one does not stay up.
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

    static TNomesAtualizacao De(const QString& p_CaminhoExecutavel);
};

// The file name with its extension (from the last dot) replaced by p_Extensao.
QString TrocaExtensao(const QString& p_Nome, const QString& p_Extensao);

struct TSubstituicao
{
    TNomesAtualizacao Nomes;
    qint64 IdProcesso = 0;  // the copy that must end before anything moves
    QString Novo;           // the new executable's name in Nomes.PastaTemp
    QString VersaoNova;     // written into the reversal mark
    int Permissoes = 0755;  // given to the new executable
    int VigiaSegundos = 30; // a new program that ends sooner is replaced by the old one
};

// The script's lines; p_Script is its own path (removed at its end).
QStringList LinhasScriptSubstituicao(const TSubstituicao& p_Substituicao, const QString& p_Script);
// Writes the script into the private folder and starts it. Throws Exception
// when it cannot (nothing has been moved then).
void IniciaSubstituicao(const TSubstituicao& p_Substituicao);
// How long the script watches the new program: 30 s, or the seconds in
// TAVOR_VIGIA_ATUALIZACAO_S (tests).
int VigiaAtualizacaoSegundos();
