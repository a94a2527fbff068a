// The small window that shows how a support e-mail's send is going.
#pragma once

#include "untEnviaEmail.h"

#include <QWidget>

class QLabel;

class TFrmStatusEnvioEmail : public QWidget, public TExibicaoStatusEnvio
{
    Q_OBJECT
public:
    TFrmStatusEnvioEmail();

    void Mostra(const QString& p_Destinatarios, const QString& p_Assunto) override;
    void Status(const QString& p_Texto) override;
    void Erro(const QString& p_Texto) override;
    void Fecha() override;

private:
    QLabel* LblStatus;
    QLabel* StcTxtDestinatario;
    QLabel* StcTxtAssunto;
};
