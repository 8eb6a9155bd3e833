select /*PRG #344*/ p.filtro_digitacao_pedido
  from KORVU_VEN.PARAMETROS p
 where p.codigo_empresa = :codigo_empresa
