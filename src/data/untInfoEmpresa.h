// The office's own record: its name heads the display.
#pragma once

#include <QString>

class TDMClient;

class TInfoEmpresa
{
public:
    static TInfoEmpresa& GetInstance();
    // Loads the office (CODROZERERO 1); leaves the name empty when there is none.
    void GetInfoEmpresa(TDMClient& p_DMClient);

    QString Nome;

private:
    TInfoEmpresa() = default;
};
