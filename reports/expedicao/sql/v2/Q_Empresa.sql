SELECT e.codigo_empresa
      ,'(' || TO_CHAR(e.codigo_empresa,'09') || ') ' || e.razao_social razao_social
      ,e.uf
      ,e.cidade || ' - ' || e.uf cidade
      ,e.razao_social nome_empresa
  FROM KORVU_FIS.EMPRESA e
 WHERE KORVU.PERMISSAO_EMPRESA(e.codigo_empresa) = 1
 ORDER BY razao_social
