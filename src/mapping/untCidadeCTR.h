// Cities (table CIDADE): the office's city, and the rules a city must meet
// before it is saved.
#pragma once

#include "untModel.h"

class TCidadeCTR : public TEntidade<TCidadeCTR>
{
    Q_GADGET
    Q_PROPERTY(int CODCIDADE MEMBER CODCIDADE)
    Q_PROPERTY(QString CIDADE MEMBER CIDADE)
    Q_PROPERTY(QString ESTADO MEMBER ESTADO)
    Q_PROPERTY(QString CODIBGE MEMBER CODIBGE)
    Q_PROPERTY(QString PAIS MEMBER PAIS)
    Q_PROPERTY(QString CODIGOSIAFI MEMBER CODIGOSIAFI)
    Q_PROPERTY(QStringList LISTA_NULOS MEMBER LISTA_NULOS)
    Q_PROPERTY(QStringList LISTA_NAO_NULOS MEMBER LISTA_NAO_NULOS)

public:
    static const TDescricaoEntidade Descritor;

    int CODCIDADE = 0;
    QString CIDADE;
    QString ESTADO;  // state abbreviation; "**" abroad
    QString CODIBGE; // IBGE city code; "989999999" abroad
    QString PAIS;
    QString CODIGOSIAFI;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    // Trims the texts; a city abroad gets the state "**" and the code
    // "989999999"; a Brazilian one needs a state and a code of that state.
    // The same name and state under another code is refused.
    bool PodeGravar(TOperacaoGravacao p_Operacao) override;
    // A key of 0 takes the generator's next value; a key above the
    // generator moves the generator up to it.
    void DefineGeneratorFinal() override;
    bool ValidaRegrasNivelSeguranca(TOperacaoGravacao) override { return true; }
    TSelectConsulta CarregaSelectConsulta() const override;

    // A new city in Mato Grosso do Sul, Brazil, with a provisional key.
    static std::unique_ptr<TCidadeCTR> NovoRegistro();

private:
    bool ConfereCodigoGravado() const;
    bool CidadeJaCadastrada() const;
};
