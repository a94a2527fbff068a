#include "untExecutavel.h"

#include <QFile>

namespace {

// Offsets and values of the ELF header that matter here.
constexpr int PosicaoClasse = 4;
constexpr int PosicaoOrdem = 5;
constexpr int PosicaoTipo = 16;
constexpr int PosicaoMaquina = 18;
constexpr int TamanhoCabecalho = 20;
constexpr int OrdemMenorPrimeiro = 1;
constexpr int TipoExecutavel = 2;
constexpr int TipoCompartilhado = 3;

const QByteArray& CabecalhoProprio()
{
    static const QByteArray cabecalho = [] {
        QFile proprio("/proc/self/exe");
        return proprio.open(QIODevice::ReadOnly) ? proprio.read(TamanhoCabecalho) : QByteArray();
    }();
    return cabecalho;
}

int Meia(const QByteArray& p_Cabecalho, int p_Posicao)
{
    const auto baixo = quint8(p_Cabecalho[p_Posicao]);
    const auto alto = quint8(p_Cabecalho[p_Posicao + 1]);
    return p_Cabecalho[PosicaoOrdem] == OrdemMenorPrimeiro ? baixo | alto << 8 : alto | baixo << 8;
}

} // namespace

bool ExecutavelDestaMaquina(const QByteArray& p_Inicio, QString& p_Motivo)
{
    const QByteArray& proprio = CabecalhoProprio();
    if (p_Inicio.size() < TamanhoCabecalho || !p_Inicio.startsWith("\x7f" "ELF")) {
        p_Motivo = "não é um programa executável (ELF)";
        return false;
    }
    if (proprio.size() < TamanhoCabecalho) {
        p_Motivo = "o formato deste programa não pôde ser lido para comparar";
        return false;
    }
    if (p_Inicio[PosicaoClasse] != proprio[PosicaoClasse] || p_Inicio[PosicaoOrdem] != proprio[PosicaoOrdem]
        || p_Inicio.mid(PosicaoMaquina, 2) != proprio.mid(PosicaoMaquina, 2)) {
        p_Motivo = "é um programa para outra arquitetura";
        return false;
    }
    const int tipo = Meia(p_Inicio, PosicaoTipo);
    if (tipo != TipoExecutavel && tipo != TipoCompartilhado) {
        p_Motivo = "é um arquivo ELF que não é um programa";
        return false;
    }
    return true;
}
