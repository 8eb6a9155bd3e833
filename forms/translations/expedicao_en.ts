<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>DialogTexts</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o to All</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>Gerando relatório ...</source>
        <translation>Generating report ...</translation>
    </message>
    <message>
        <source>Linhas lidas:</source>
        <translation>Rows read:</translation>
    </message>
    <message>
        <source>Páginas montadas:</source>
        <translation>Pages laid out:</translation>
    </message>
    <message>
        <source>Páginas gravadas:</source>
        <translation>Pages written:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Executando a consulta ...</source>
        <translation>Running the query ...</translation>
    </message>
    <message>
        <source>Tempo decorrido:</source>
        <translation>Time elapsed:</translation>
    </message>
</context>
<context>
    <name>TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>View the report on video</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Send E-mail</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Localizar ...</source>
        <translation>Find ...</translation>
    </message>
    <message>
        <source>Localizar próxima</source>
        <translation>Find next</translation>
    </message>
    <message>
        <source>Localizar anterior</source>
        <translation>Find previous</translation>
    </message>
    <message>
        <source>Miniaturas</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>Exportar PDF ...</source>
        <translation>Export PDF ...</translation>
    </message>
    <message>
        <source>Exportar planilha ...</source>
        <translation>Export spreadsheet ...</translation>
    </message>
    <message>
        <source>Localizar:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Ocorrência anterior (Shift+F3)</source>
        <translation>Previous match (Shift+F3)</translation>
    </message>
    <message>
        <source>Próxima ocorrência (F3)</source>
        <translation>Next match (F3)</translation>
    </message>
    <message>
        <source>Fechar a busca (Esc)</source>
        <translation>Close the search (Esc)</translation>
    </message>
    <message>
        <source>Página %1: %2 de %3</source>
        <translation>Page %1: %2 of %3</translation>
    </message>
    <message>
        <source>Nenhuma ocorrência de &quot;%1&quot;.</source>
        <translation>No match for &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Gerando página %1...</source>
        <translation>Generating page %1...</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Nenhuma página.</source>
        <translation>No pages.</translation>
    </message>
    <message>
        <source>O relatório não pôde ser gerado.</source>
        <translation>The report could not be generated.</translation>
    </message>
    <message>
        <source>Geração do relatório cancelada.</source>
        <translation>Report generation cancelled.</translation>
    </message>
    <message>
        <source>Exportar PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>Arquivos PDF (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>Exportar planilha</source>
        <translation>Export spreadsheet</translation>
    </message>
    <message>
        <source>Planilhas do Excel (*.xlsx);;Texto separado por ponto e vírgula (*.csv)</source>
        <translation>Excel spreadsheets (*.xlsx);;Semicolon-separated text (*.csv)</translation>
    </message>
    <message>
        <source>Arquivo gravado: %1</source>
        <translation>File saved: %1</translation>
    </message>
</context>
</TS>
