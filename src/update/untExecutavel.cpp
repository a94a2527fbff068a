/*
 * Decides from a file's first bytes whether it is an ELF program this machine can run, and whether
 * it was written in full. The running program's own header, read once from /proc/self/exe, is the
 * reference for class, byte order and machine. Numero decodes multi-byte header fields in the byte
 * order the header declares. ExecutavelCompleto uses those fields to find where the program and
 * section header tables end.
 */
#include "untExecutavel.h"

#include <QFile>

#include <algorithm>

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
        // Read once for the process; when it cannot be read the header is empty and
        // ExecutavelDestaMaquina refuses every file.
        QFile proprio("/proc/self/exe");
        return proprio.open(QIODevice::ReadOnly) ? proprio.read(TamanhoCabecalho) : QByteArray();
    }();
    return cabecalho;
}

// An unsigned number of p_Bytes bytes in the header's byte order.
quint64 Numero(const QByteArray& p_Cabecalho, int p_Posicao, int p_Bytes)
{
    quint64 numero = 0;
    const bool menorPrimeiro = p_Cabecalho[PosicaoOrdem] == OrdemMenorPrimeiro;
    for (int i = 0; i < p_Bytes; ++i) {
        // Little-endian fields are walked from their last byte back: type bytes 02 00 at offset 16
        // give 0x0002, that is 2.
        const int posicao = p_Posicao + (menorPrimeiro ? p_Bytes - 1 - i : i);
        numero = numero << 8 | quint8(p_Cabecalho[posicao]);
    }
    return numero;
}

int Meia(const QByteArray& p_Cabecalho, int p_Posicao)
{
    return int(Numero(p_Cabecalho, p_Posicao, 2));
}

// Where the tables are and how big, in an ELF header of 32 or 64 bits.
struct TTabelasElf
{
    int Cabecalho;                   // the header's own size
    int Programa, Secoes;            // offsets of e_phoff and e_shoff
    int Palavra;                     // their size
    int TamanhoPrograma, Quantidade; // e_phentsize, then e_phnum, e_shentsize, e_shnum
};
constexpr TTabelasElf Elf32{52, 0x1C, 0x20, 4, 0x2A, 0x2C};
constexpr TTabelasElf Elf64{64, 0x20, 0x28, 8, 0x36, 0x38};
constexpr int Classe64 = 2;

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
    // The machine bytes can be compared raw because the byte order was found equal in the same
    // test.
    if (p_Inicio[PosicaoClasse] != proprio[PosicaoClasse] || p_Inicio[PosicaoOrdem] != proprio[PosicaoOrdem]
        || p_Inicio.mid(PosicaoMaquina, 2) != proprio.mid(PosicaoMaquina, 2)) {
        p_Motivo = "é um programa para outra arquitetura";
        return false;
    }
    const int tipo = Meia(p_Inicio, PosicaoTipo);
    // Shared objects are accepted too, since position-independent executables carry that type.
    if (tipo != TipoExecutavel && tipo != TipoCompartilhado) {
        p_Motivo = "é um arquivo ELF que não é um programa";
        return false;
    }
    return true;
}

bool ExecutavelCompleto(const QByteArray& p_Inicio, qint64 p_Tamanho)
{
    if (p_Inicio.size() < TamanhoCabecalho || !p_Inicio.startsWith("\x7f" "ELF"))
        return false;
    // Any class byte other than the 64-bit one is read with the 32-bit layout.
    const TTabelasElf& t = p_Inicio[PosicaoClasse] == Classe64 ? Elf64 : Elf32;
    if (p_Inicio.size() < t.Cabecalho)
        return false;
    const auto fim = [&](int p_Tabela, int p_Entrada, int p_Quantidade) {
        // A table ends at its offset plus entry size times entry count: with e_shoff 10000,
        // e_shentsize 64 and e_shnum 30, the file needs at least 11920 bytes.
        return Numero(p_Inicio, p_Tabela, t.Palavra)
               + Numero(p_Inicio, p_Entrada, 2) * Numero(p_Inicio, p_Quantidade, 2);
    };
    // A negative size is taken as zero, so any table with a nonzero end then fails.
    const quint64 tamanho = quint64(std::max<qint64>(0, p_Tamanho));
    return fim(t.Programa, t.TamanhoPrograma, t.Quantidade) <= tamanho
           && fim(t.Secoes, t.TamanhoPrograma + 4, t.Quantidade + 4) <= tamanho;
}
