// Released versions of the product family's modules (table UC_VERSAO).
#pragma once

#include "untModel.h"

#include <QByteArray>

class TUC_VersaoCTR : public TEntidade<TUC_VersaoCTR>
{
    Q_GADGET
    Q_PROPERTY(int ID_VERSAO MEMBER ID_VERSAO)
    Q_PROPERTY(int UC_IDMODULO MEMBER UC_IDMODULO)
    Q_PROPERTY(QString VERSAO MEMBER VERSAO)
    Q_PROPERTY(QByteArray ARQUIVO MEMBER ARQUIVO)
    Q_PROPERTY(QStringList LISTA_NULOS MEMBER LISTA_NULOS)
    Q_PROPERTY(QStringList LISTA_NAO_NULOS MEMBER LISTA_NAO_NULOS)

public:
    static const TDescricaoEntidade Descritor;

    int ID_VERSAO = 0;
    int UC_IDMODULO = 0;
    // Also a key column: a look-up by key compares both keys with the code.
    QString VERSAO;
    QByteArray ARQUIVO; // the release, a ZIP archive
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    bool PodeGravar(TOperacaoGravacao p_Operacao) override;
    void DefineGeneratorFinal() override {}
    bool ValidaRegrasNivelSeguranca(TOperacaoGravacao) override { return true; }
    TSelectConsulta CarregaSelectConsulta() const override;

    static std::unique_ptr<TUC_VersaoCTR> NovoRegistro() { return std::make_unique<TUC_VersaoCTR>(); }
};
