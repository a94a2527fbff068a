// How an entity class describes its table: one compile-time descriptor per
// mapped column, plus the table, its key, its generator and the properties
// that carry the null, missing-required and do-not-update lists. Values are
// read and written through the class's Qt properties of the same names.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

class TModel;

// The data types the mapping tells apart (the usual field-type numbering).
enum class TFieldType : std::uint8_t {
    ftString = 1,
    ftInteger = 3,
    ftCurrency = 7,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftMemo = 16,
    ftTypedBinary = 21,
};

// Font styles of a grid column, as a set of bits.
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

// One mapped column. Texts are UTF-8 literals of the class declaration.
class TCampo
{
public:
    constexpr TCampo(const char* pNome, const char* pTitulo, bool pChave, std::int32_t pTamanho, bool pPodeSerNulo,
                     bool pMostraNoGride, bool pPermiteConsulta, const char* pMascara, bool pCampoCalculado,
                     std::int32_t pTamanhoColunaGrid, bool pCampoTimeStamp, const char* pCampoPesquisa,
                     bool pCampoStatus, const char* pAlinhamentoGrid, TFieldType pTipoCampo, bool pCampoFonetico,
                     TFontStyles pGridFontStyle, std::uint32_t pGridFontColor, bool pGridCheckBox)
        : FNome(pNome), FTitulo(pTitulo), FChave(pChave), FTamanho(pTamanho), FPodeSerNulo(pPodeSerNulo),
          FMostraNoGride(pMostraNoGride), FPermiteConsulta(pMostraNoGride && pPermiteConsulta), FMascara(pMascara),
          FCampoCalculado(pCampoCalculado), FTamanhoColunaGrid(pTamanhoColunaGrid), FCampoTimeStamp(pCampoTimeStamp),
          FCampoPesquisa(std::string_view(pCampoPesquisa).empty() ? pNome : pCampoPesquisa),
          FCampoStatus(pCampoStatus), FAlinhamentoGrid(pAlinhamentoGrid), FTipoCampo(pTipoCampo),
          FCampoFonetico(pCampoFonetico), FGridFontStyle(pGridFontStyle), FGridFontColor(pGridFontColor),
          FGridCheckBox(pGridCheckBox)
    {
    }

    QString Nome() const { return QString::fromUtf8(FNome); }
    QString Titulo() const { return QString::fromUtf8(FTitulo); }
    constexpr bool Chave() const { return FChave; }
    constexpr std::int32_t Tamanho() const { return FTamanho; }
    constexpr bool PodeSerNulo() const { return FPodeSerNulo; }
    constexpr bool MostraNoGride() const { return FMostraNoGride; }
    constexpr bool PermiteConsulta() const { return FPermiteConsulta; }
    QString Mascara() const { return QString::fromUtf8(FMascara); }
    constexpr bool CampoCalculado() const { return FCampoCalculado; }
    constexpr std::int32_t TamanhoColunaGrid() const { return FTamanhoColunaGrid; }
    constexpr bool CampoTimeStamp() const { return FCampoTimeStamp; }
    QString CampoPesquisa() const { return QString::fromUtf8(FCampoPesquisa); }
    constexpr bool CampoStatus() const { return FCampoStatus; }
    QString AlinhamentoGrid() const { return QString::fromUtf8(FAlinhamentoGrid); }
    constexpr TFieldType TipoCampo() const { return FTipoCampo; }
    constexpr bool CampoFonetico() const { return FCampoFonetico; }
    constexpr TFontStyles GridFontStyle() const { return FGridFontStyle; }
    constexpr std::uint32_t GridFontColor() const { return FGridFontColor; }
    constexpr bool GridCheckBox() const { return FGridCheckBox; }

    constexpr std::string_view NomeLiteral() const { return FNome; }

    // Marks the column as having come back empty: sets the Boolean property
    // p_Campo + "_IS_NULL" of p_Objeto, when p_Campo is one of its columns
    // (defined with the model, untModel.cpp).
    static void SetCampoRetornouNulo(TModel& p_Objeto, const QString& p_Campo);

private:
    const char* FNome;
    const char* FTitulo;
    bool FChave;
    std::int32_t FTamanho;
    bool FPodeSerNulo;
    bool FMostraNoGride;
    bool FPermiteConsulta;
    const char* FMascara;
    bool FCampoCalculado;
    std::int32_t FTamanhoColunaGrid;
    bool FCampoTimeStamp;
    const char* FCampoPesquisa;
    bool FCampoStatus;
    const char* FAlinhamentoGrid;
    TFieldType FTipoCampo;
    bool FCampoFonetico;
    TFontStyles FGridFontStyle;
    std::uint32_t FGridFontColor;
    bool FGridCheckBox;
};

// The column as most entities declare it: no time stamp, status or phonetic
// companion, left-aligned, plain font, searched under its own name.
constexpr TCampo Coluna(const char* pNome, const char* pTitulo, bool pChave, std::int32_t pTamanho, bool pPodeSerNulo,
                        bool pMostraNoGride, bool pPermiteConsulta, const char* pMascara, bool pCampoCalculado,
                        std::int32_t pTamanhoColunaGrid, TFieldType pTipoCampo)
{
    return TCampo(pNome, pTitulo, pChave, pTamanho, pPodeSerNulo, pMostraNoGride, pPermiteConsulta, pMascara,
                  pCampoCalculado, pTamanhoColunaGrid, false, "", false, "E", pTipoCampo, false, 0, 0, false);
}

// Everything the mapping knows of an entity class. A null name means the
// class does not carry that annotation.
struct TDescricaoEntidade
{
    const char* Tabela;          // the table (TTabela)
    const char* ChavePrimaria;   // the key column it declares (TChavePrimaria)
    const char* Generator;       // the sequence that numbers the key (TGenerator)
    std::span<const TCampo> Campos; // mapped columns in declaration order
    const char* ListaNulos;        // property holding the null list (TNullable)
    const char* ListaNaoNulos;     // property holding the missing-required list (TNotNullable)
    const char* ListaNaoAtualizar; // property holding the do-not-update list (TNotUpdate)

    // The first column of that exact name, or nullptr.
    const TCampo* Campo(const QString& p_Nome) const;
};
