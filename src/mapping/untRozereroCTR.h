// The notary office itself (table ROZERERO): its master row, its logos, and
// the rules the row must meet before it is saved.
#pragma once

#include "untModel.h"

#include <QImage>

class TRozereroCTR : public TEntidade<TRozereroCTR>
{
    Q_GADGET
    Q_PROPERTY(int CODROZERERO MEMBER CODROZERERO)
    Q_PROPERTY(QString CODIGO MEMBER CODIGO)
    Q_PROPERTY(QString NOME MEMBER NOME)
    Q_PROPERTY(QString CNPJ MEMBER CNPJ)
    Q_PROPERTY(QString GERENCIAEXECUTIVA MEMBER GERENCIAEXECUTIVA)
    Q_PROPERTY(QString ENDERECO MEMBER ENDERECO)
    Q_PROPERTY(QString NUMEROPREDIO MEMBER NUMEROPREDIO)
    Q_PROPERTY(QString BAIRRO MEMBER BAIRRO)
    Q_PROPERTY(QString CEP MEMBER CEP)
    Q_PROPERTY(QString DDD MEMBER DDD)
    Q_PROPERTY(QString TELEFONE MEMBER TELEFONE)
    Q_PROPERTY(QString FAX MEMBER FAX)
    Q_PROPERTY(QString EMAIL MEMBER EMAIL)
    Q_PROPERTY(QString CPFTITULAR MEMBER CPFTITULAR)
    Q_PROPERTY(QString TITULAR MEMBER TITULAR)
    Q_PROPERTY(QString CARGOTITULAR MEMBER CARGOTITULAR)
    Q_PROPERTY(QString SUBSTITUTO MEMBER SUBSTITUTO)
    Q_PROPERTY(QString CARGOSUBSTITUTO MEMBER CARGOSUBSTITUTO)
    Q_PROPERTY(QString OFICIALEMEXERCICIO MEMBER OFICIALEMEXERCICIO)
    Q_PROPERTY(QString BANCO MEMBER BANCO)
    Q_PROPERTY(QString AGENCIA MEMBER AGENCIA)
    Q_PROPERTY(QString CONTACORRENTE MEMBER CONTACORRENTE)
    Q_PROPERTY(QString OFICIONOTAS MEMBER OFICIONOTAS)
    Q_PROPERTY(QString REGISTROIMOVEIS MEMBER REGISTROIMOVEIS)
    Q_PROPERTY(QString REGISTROTITULOS MEMBER REGISTROTITULOS)
    Q_PROPERTY(QString REGISTROCIVIL MEMBER REGISTROCIVIL)
    Q_PROPERTY(QString PROTESTO MEMBER PROTESTO)
    Q_PROPERTY(int CODCIDADE MEMBER CODCIDADE)
    Q_PROPERTY(QString CODSERVENTIA MEMBER CODSERVENTIA)
    Q_PROPERTY(QImage LOGOTIPO MEMBER LOGOTIPO)
    Q_PROPERTY(QImage LOGOREL MEMBER LOGOREL)
    Q_PROPERTY(double SALDO_LIVRO_DIARIO MEMBER SALDO_LIVRO_DIARIO)
    Q_PROPERTY(double SALDO_DEP_PREVIO MEMBER SALDO_DEP_PREVIO)
    Q_PROPERTY(QString CIDADE MEMBER CIDADE)
    Q_PROPERTY(QString ESTADO MEMBER ESTADO)
    Q_PROPERTY(QStringList LISTA_NULOS MEMBER LISTA_NULOS)
    Q_PROPERTY(QStringList LISTA_NAO_NULOS MEMBER LISTA_NAO_NULOS)
    Q_PROPERTY(QStringList LISTA_NAO_ATUALIZAR MEMBER LISTA_NAO_ATUALIZAR)

public:
    static const TDescricaoEntidade Descritor;

    int CODROZERERO = 0;
    QString CODIGO;
    QString NOME;
    QString CNPJ;
    QString GERENCIAEXECUTIVA;
    QString ENDERECO;
    QString NUMEROPREDIO;
    QString BAIRRO;
    QString CEP;
    QString DDD;
    QString TELEFONE;
    QString FAX;
    QString EMAIL;
    QString CPFTITULAR;
    QString TITULAR;
    QString CARGOTITULAR;
    QString SUBSTITUTO;
    QString CARGOSUBSTITUTO;
    QString OFICIALEMEXERCICIO; // "T" for a new office
    QString BANCO;
    QString AGENCIA;
    QString CONTACORRENTE;
    // The office's areas of service, "S" or "N".
    QString OFICIONOTAS;
    QString REGISTROIMOVEIS;
    QString REGISTROTITULOS;
    QString REGISTROCIVIL;
    QString PROTESTO;
    int CODCIDADE = 0;
    QString CODSERVENTIA; // six-digit national code of the registry office
    QImage LOGOTIPO;
    QImage LOGOREL;
    double SALDO_LIVRO_DIARIO = 0;
    double SALDO_DEP_PREVIO = 0;
    // Taken from the city by the list query; never read or written as columns.
    QString CIDADE;
    QString ESTADO;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;
    QStringList LISTA_NAO_ATUALIZAR;

    // Trims the texts, right-aligns the telephone numbers, checks the CNPJ,
    // the holder's CPF and the registry-office code.
    bool PodeGravar(TOperacaoGravacao p_Operacao) override;
    // There is one office: its key never goes above 1.
    void DefineGeneratorFinal() override;
    bool ValidaRegrasNivelSeguranca(TOperacaoGravacao) override { return true; }
    TSelectConsulta CarregaSelectConsulta() const override;

    static std::unique_ptr<TRozereroCTR> NovoRegistro();
    // Whether an office row already exists (and says so).
    static bool RozereroJaCadastrado();
    // The columns an UPDATE of p_Objeto must leave alone.
    static void DefineCamposNaoAtualizarUpdate(TRozereroCTR& p_Objeto, const QStringList& p_ListaDeCampos);
};
